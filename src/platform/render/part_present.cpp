/*
 * Copies parts of an X11 window's back buffer to the screen through a GLX extension, and reads the
 * window's pixels back as a check. `ForCurrentContext` does the testing beforehand and gives null
 * if a library, the current context or drawable, or the extension is missing, so `Copy` need not
 * ask again. The object made keeps the display and drawable that were current then, with one
 * handle on each library until it is destroyed.
 */
#include "platform/render/part_present.h"

#include <dlfcn.h>

#include <cstring>

namespace {

// Only what is called here of the X window system and its OpenGL binding, looked up in the libraries that the window
// already loaded: a window drawn some other way finds none of them and keeps to the plain swap.
using Display = void;
using Drawable = unsigned long;
using GetCurrentContext = void* (*)();
using GetCurrentDisplay = Display* (*)();
using GetCurrentDrawable = Drawable (*)();
using QueryContext = int (*)(Display*, void* context, int attribute, int* value);
using QueryExtensionsString = const char* (*)(Display*, int screen);
using GetProcAddress = void* (*)(const unsigned char* name);
using CopySubBuffer = void (*)(Display*, Drawable, int x, int y, int width, int height);
using GetImage = void* (*)(Display*, Drawable, int x, int y, unsigned width, unsigned height, unsigned long planes,
                           int format);
using GetPixel = unsigned long (*)(void* image, int x, int y);
using DestroyImage = int (*)(void* image);
using Sync = int (*)(Display*, int discard);

constexpr int kScreenOfContext = 0x800C;
constexpr int kPixelsByColour = 2;  // one value a pixel rather than a plane a bit
constexpr unsigned long kAllPlanes = ~0UL;

// A library that is loaded already, and stays loaded while the handle is held.
void* Loaded(const char* name) { return dlopen(name, RTLD_LAZY | RTLD_NOLOAD); }

template <typename Function>
Function Find(void* library, const char* name) {
  // To dlsym on Linux a null handle stands for the global search order, so without this check a
  // library that is not loaded could still yield functions found elsewhere.
  return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

// Compares whole words, since a substring search would also accept a longer name that merely
// begins with `name`. A null list counts as empty.
bool Lists(const char* extensions, std::string_view name) {
  for (std::string_view rest = extensions ? extensions : ""; !rest.empty();) {
    const size_t end = std::min(rest.find(' '), rest.size());
    if (rest.substr(0, end) == name) return true;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return false;
}

class X11Present final : public PartPresent {
 public:
  X11Present(void* gl, void* x11, Display* display, Drawable drawable, CopySubBuffer copy)
      : gl_(gl), x11_(x11), display_(display), drawable_(drawable), copy_(copy) {}

  // Closes only the two library handles; the display and drawable are borrowed and must outlive
  // the object.
  ~X11Present() override {
    dlclose(x11_);
    dlclose(gl_);
  }

  void Copy(std::span<const PixelBox> boxes) override {
    for (const PixelBox& box : boxes) {
      // Left 10, right 30, bottom 5, top 25 becomes 20 by 20 pixels at (10, 5). The copy counts
      // from the lower left too, so nothing is flipped here.
      if (!box.IsEmpty()) copy_(display_, drawable_, box.left, box.bottom, box.right - box.left, box.top - box.bottom);
    }
  }

  Image ReadShown(int width, int height) override {
    const auto getImage = Find<GetImage>(x11_, "XGetImage");
    const auto getPixel = Find<GetPixel>(x11_, "XGetPixel");
    const auto destroyImage = Find<DestroyImage>(x11_, "XDestroyImage");
    const auto sync = Find<Sync>(x11_, "XSync");
    if (!getImage || !getPixel || !destroyImage || !sync) throw Error("The window's pixels cannot be read back");
    // Xlib buffers requests, so this waits until the server has handled the earlier ones before
    // the picture is read. The 0 keeps queued events.
    sync(display_, 0);
    void* shown = getImage(display_, drawable_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                           kAllPlanes, kPixelsByColour);
    if (!shown) throw Error("The window's pixels cannot be read back");
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long pixel = getPixel(shown, x, height - 1 - y);  // the window system counts from the top
        uint8_t* into = image.At(x, y);
        // Expects red in bits 16 to 23, then green, then blue lowest: 0x336699 gives 0x33, 0x66,
        // 0x99.
        into[0] = static_cast<uint8_t>(pixel >> 16);
        into[1] = static_cast<uint8_t>(pixel >> 8);
        into[2] = static_cast<uint8_t>(pixel);
        into[3] = 255;
      }
    }
    destroyImage(shown);
    return image;
  }

 private:
  void* gl_;
  void* x11_;
  Display* display_;
  Drawable drawable_;
  CopySubBuffer copy_;
};

}  // namespace

std::unique_ptr<PartPresent> PartPresent::ForCurrentContext() {
  void* gl = Loaded("libGL.so.1");
  void* x11 = Loaded("libX11.so.6");
  // Holds the variables by reference, so each early return closes what was loaded, and nothing is
  // closed once both are null.
  const ScopeExit release([&gl, &x11] {
    if (gl) dlclose(gl);
    if (x11) dlclose(x11);
  });
  const auto currentContext = Find<GetCurrentContext>(gl, "glXGetCurrentContext");
  const auto currentDisplay = Find<GetCurrentDisplay>(gl, "glXGetCurrentDisplay");
  const auto currentDrawable = Find<GetCurrentDrawable>(gl, "glXGetCurrentDrawable");
  const auto queryContext = Find<QueryContext>(gl, "glXQueryContext");
  const auto queryExtensions = Find<QueryExtensionsString>(gl, "glXQueryExtensionsString");
  const auto procAddress = Find<GetProcAddress>(gl, "glXGetProcAddressARB");
  if (!x11 || !currentContext || !currentDisplay || !currentDrawable || !queryContext || !queryExtensions ||
      !procAddress) {
    return nullptr;
  }
  void* context = currentContext();  // none where the context was made through another binding
  Display* display = context ? currentDisplay() : nullptr;
  const Drawable drawable = display ? currentDrawable() : 0;
  if (!drawable) return nullptr;
  int screen = 0;
  if (queryContext(display, context, kScreenOfContext, &screen) != 0) return nullptr;
  // An address from glXGetProcAddressARB alone proves no support, so the extension list of the
  // context's screen decides first.
  if (!Lists(queryExtensions(display, screen), "GLX_MESA_copy_sub_buffer")) return nullptr;
  const auto copy =
      reinterpret_cast<CopySubBuffer>(procAddress(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
  if (!copy) return nullptr;
  // Made before the handles are nulled, so that `release` still closes them if the allocation
  // throws.
  auto present = std::make_unique<X11Present>(gl, x11, display, drawable, copy);
  gl = x11 = nullptr;  // the present holds them now
  return present;
}
