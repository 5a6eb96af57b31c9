// A test-only allocator, preloaded into a program: it counts every allocation the process makes
// (malloc and its relatives, through which operator new goes) and fails the k-th, k from
// VELMO_FAIL_ALLOCATION; with VELMO_COUNT_ALLOCATIONS=path it writes the count there at exit.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace {

long allocations = 0;
long failAt = -1;  // -1: not read yet; 0: fail none

long ReadNumber(const char* text) {
  long number = 0;
  for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) number = number * 10 + (*text - '0');
  return number;
}

// True when this allocation is the one to fail.
bool Fails() {
  if (failAt < 0) failAt = ReadNumber(std::getenv("VELMO_FAIL_ALLOCATION"));
  ++allocations;
  if (allocations != failAt) return false;
  errno = ENOMEM;
  return true;
}

[[gnu::destructor]] void WriteCount() {
  const char* path = std::getenv("VELMO_COUNT_ALLOCATIONS");
  if (path == nullptr) return;
  char text[24];
  int length = 0;
  char reversed[24];
  long rest = allocations;
  do {
    reversed[length++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  for (int i = 0; i < length; ++i) text[i] = reversed[length - 1 - i];
  const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return;
  if (::write(file, text, static_cast<std::size_t>(length)) < 0) {
    // nothing to be done in a destructor at exit
  }
  ::close(file);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Fails() ? nullptr : __libc_malloc(size); }
void* calloc(std::size_t count, std::size_t size) { return Fails() ? nullptr : __libc_calloc(count, size); }
void* realloc(void* memory, std::size_t size) { return Fails() ? nullptr : __libc_realloc(memory, size); }
void free(void* memory) { __libc_free(memory); }
void* memalign(std::size_t alignment, std::size_t size) { return Fails() ? nullptr : __libc_memalign(alignment, size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
void* valloc(std::size_t size) { return memalign(static_cast<std::size_t>(::getpagesize()), size); }
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  void* memory = memalign(alignment, size);
  if (memory == nullptr) return ENOMEM;
  *result = memory;
  return 0;
}

}  // extern "C"
