#include "base/tree_blocks.h"

#include <algorithm>
#include <new>

namespace TreeBlocks {
namespace detail {

constinit thread_local Cutter cutter{};

namespace {

thread_local bool opened = false;
thread_local bool closed = false;  // never destroyed: read after the thread's end has begun

char* StartOf(Piece* piece) { return reinterpret_cast<char*>(piece) + kHead; }

Piece* NewPiece() {
  if (cutter.spareCount > 0) {
    Piece* piece = cutter.spares[--cutter.spareCount];
    piece->out.store(kCutting, std::memory_order_relaxed);
    return piece;
  }
  return new (::operator new(kPiece, std::align_val_t(kPiece))) Piece();
}

void DropPiece(Piece* piece) noexcept {
  if (!closed && cutter.spareCount < kSpares) {
    cutter.spares[cutter.spareCount++] = piece;
    return;
  }
  piece->~Piece();
  ::operator delete(piece, std::align_val_t(kPiece));
}

// The thread cuts no more from its piece: from now on the piece counts its blocks still out by itself.
void Close() noexcept {
  Piece* piece = cutter.piece;
  if (!piece) return;
  const int64_t settled = kCutting - (cutter.taken - cutter.back);
  cutter.piece = nullptr;
  cutter.next = cutter.end = nullptr;
  cutter.taken = cutter.back = 0;
  if (piece->out.fetch_sub(settled, std::memory_order_acq_rel) == settled) DropPiece(piece);
}

// Gives the pieces back when the thread ends; made by the first piece opened.
struct Closer {
  ~Closer() {
    Close();
    closed = true;
    while (cutter.spareCount > 0) DropPiece(cutter.spares[--cutter.spareCount]);
  }
};

void Open() {
  if (!opened) {
    opened = true;
    thread_local Closer closer;
    static_cast<void>(closer);
  }
  Piece* piece = NewPiece();
  cutter.piece = piece;
  cutter.next = StartOf(piece);
  cutter.end = reinterpret_cast<char*>(piece) + kPiece;
}

// Room for a block that the piece being cut lacks: that piece again from its start where all its blocks have come
// back, on this thread or another, else a new one.
void Refill() {
  if (Piece* piece = cutter.piece) {
    const int64_t backElsewhere = kCutting - piece->out.load(std::memory_order_acquire);
    if (cutter.taken - cutter.back == backElsewhere) {
      piece->out.store(kCutting, std::memory_order_relaxed);  // nothing of it is out, so no one else counts on it
      cutter.next = StartOf(piece);
      cutter.taken = cutter.back = 0;
      return;
    }
    Close();
  }
  Open();
}

// A thread that is ending cuts from no piece: each block it takes then is a piece of its own, out at once.
void* TakeAlone() {
  Piece* piece = new (::operator new(kPiece, std::align_val_t(kPiece))) Piece();
  piece->out.store(1, std::memory_order_relaxed);
  return StartOf(piece);
}

}  // namespace

void* TakeSlowly(size_t size) {
  if (!kCuts || size > kLargest) return ::operator new(size);
  if (closed) return TakeAlone();
  const size_t rounded = (std::max<size_t>(size, 1) + kGrain - 1) & ~(kGrain - 1);
  if (rounded > static_cast<size_t>(cutter.end - cutter.next)) Refill();
  void* block = cutter.next;
  cutter.next += rounded;
  ++cutter.taken;
  return block;
}

void GiveElsewhere(void* memory, size_t size) noexcept {
  if (!memory) return;
  if (!kCuts || size > kLargest) return ::operator delete(memory);
  Piece* piece = PieceOf(memory);
  if (piece->out.fetch_sub(1, std::memory_order_acq_rel) == 1) DropPiece(piece);
}

}  // namespace detail
}  // namespace TreeBlocks
