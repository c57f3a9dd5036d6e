#include "base/errors.h"

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <span>

#include "base/base.h"

namespace {

// The program exports no names of its own, which keeps its dynamic tables small and out of memory, so the names of
// its functions, file-local ones too, come from the symbol table in its file. The file is mapped only while a trace
// is written, and one pass over its symbols names every frame.
class ProgramSymbols {
 public:
  ProgramSymbols() {
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (file < 0) return;
    struct stat info{};
    if (fstat(file, &info) == 0 && static_cast<size_t>(info.st_size) > sizeof(Elf64_Ehdr)) {
      void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, file, 0);
      if (mapped != MAP_FAILED) {
        bytes_ = static_cast<const uint8_t*>(mapped);
        size_ = static_cast<size_t>(info.st_size);
      }
    }
    close(file);
  }
  ProgramSymbols(const ProgramSymbols&) = delete;
  ProgramSymbols& operator=(const ProgramSymbols&) = delete;
  ~ProgramSymbols() {
    if (bytes_) munmap(const_cast<uint8_t*>(bytes_), size_);
  }

  bool IsFixed() const { return Header() && Header()->e_type == ET_EXEC; }  // its addresses are not offsets

  // For each address as the file counts them, the mangled name of the function around it, or null.
  std::vector<const char*> NamesAt(std::span<const uint64_t> addresses) const {
    std::vector<const char*> names(addresses.size(), nullptr);
    const Elf64_Ehdr* header = Header();
    if (!header || header->e_shentsize != sizeof(Elf64_Shdr)) return names;
    const auto* sections = At<Elf64_Shdr>(header->e_shoff, header->e_shnum);
    if (!sections) return names;
    for (const Elf64_Shdr& table : std::span(sections, header->e_shnum)) {
      if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum) continue;
      const Elf64_Shdr& strings = sections[table.sh_link];
      const auto* symbols = At<Elf64_Sym>(table.sh_offset, table.sh_size / sizeof(Elf64_Sym));
      const char* text = At<char>(strings.sh_offset, strings.sh_size);
      if (!symbols || !text || strings.sh_size == 0 || text[strings.sh_size - 1] != '\0') continue;
      for (const Elf64_Sym& symbol : std::span(symbols, table.sh_size / sizeof(Elf64_Sym))) {
        if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_size == 0 || symbol.st_name >= strings.sh_size) {
          continue;
        }
        for (size_t i = 0; i < addresses.size(); ++i) {
          if (addresses[i] - symbol.st_value < symbol.st_size) names[i] = text + symbol.st_name;
        }
      }
    }
    return names;
  }

 private:
  const Elf64_Ehdr* Header() const {
    const auto* header = At<Elf64_Ehdr>(0, 1);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) {
      return nullptr;
    }
    return header;
  }

  // `count` records of T at `offset`, or null where the file is shorter.
  template <typename T>
  const T* At(uint64_t offset, uint64_t count) const {
    if (!bytes_ || offset > size_ || count > (size_ - offset) / sizeof(T)) return nullptr;
    return reinterpret_cast<const T*>(bytes_ + offset);
  }

  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

}  // namespace

Error::Error(const std::string& message) : std::runtime_error(message) {
  depth_ = backtrace(frames_.data(), static_cast<int>(frames_.size()));
}

std::string Error::StackTrace() const {
  Dl_info program{};
  dladdr(reinterpret_cast<void*>(&ThrowNull), &program);
  std::vector<Dl_info> places(static_cast<size_t>(depth_));
  std::vector<uint64_t> unnamed;  // the program's own frames, as its file counts addresses
  std::optional<ProgramSymbols> symbols;
  for (int frame = 1; frame < depth_; ++frame) {
    Dl_info& found = places[frame];
    if (!dladdr(frames_[frame], &found)) found = {};
    if (!found.dli_fbase || found.dli_sname || found.dli_fbase != program.dli_fbase) continue;
    if (!symbols) symbols.emplace();
    const auto address = reinterpret_cast<uint64_t>(frames_[frame]);
    unnamed.push_back(symbols->IsFixed() ? address : address - reinterpret_cast<uint64_t>(found.dli_fbase));
  }
  const std::vector<const char*> names = symbols ? symbols->NamesAt(unnamed) : std::vector<const char*>{};
  size_t next = 0;
  std::string trace;
  for (int frame = 1; frame < depth_; ++frame) {
    const Dl_info& found = places[frame];
    if (!found.dli_fbase) continue;
    const char* name = found.dli_sname;
    if (!name && found.dli_fbase == program.dli_fbase) name = names[next++];
    // A function without a name anywhere (a stripped file's): llvm-symbolizer can place the offset.
    const auto offset = static_cast<char*>(frames_[frame]) - static_cast<char*>(found.dli_fbase);
    trace += Format("  at {0} (+0x{1:x})\n", name ? Demangle(name) : "?", offset);
  }
  return trace;
}

void ThrowNull() { throw NullError("an empty reference was used"); }

void ThrowIndex(int64_t index, int64_t count) {
  throw IndexError(Format("index {0} is outside a list of {1}", index, count));
}
