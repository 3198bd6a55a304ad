#include "AnsiString.h"

#include <algorithm>

#include "SysUtils.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMoveBytesAtEveryAppend = true;  // views kept too long fail loudly
#else
constexpr bool kMoveBytesAtEveryAppend = false;
#endif

// Where bytes that move must leave freed memory behind, they are never kept
// inside the string object itself (its short-string buffer).
std::string OnTheHeap(std::string bytes) {
  if (kMoveBytesAtEveryAppend) bytes.reserve(std::max(bytes.size(), 2 * sizeof(std::string)));
  return bytes;
}

}  // namespace

char AnsiString::operator[](int position) const {
  if (position < 1 || position > Length())
    throw ERangeError("Индекс "_cp + IntToStr(position) + " вне границ строки длиной "_cp +
                      IntToStr(Length()));
  return View()[static_cast<std::size_t>(position - 1)];
}

AnsiString AnsiString::SubString(int start, int count) const {
  if (start < 1) { count += start - 1; start = 1; }
  if (count <= 0 || start > Length()) return {};
  return AnsiString(View().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

AnsiString::AnsiString(std::string bytes) : length_(bytes.size()) {
  if (!bytes.empty()) bytes_ = std::make_shared<Buffer>(Buffer{OnTheHeap(std::move(bytes))});
}

const std::string& AnsiString::Bytes() const {
  static const std::string kEmpty;
  if (bytes_ == nullptr) return kEmpty;
  // A copy that appended in place made the buffer longer than this text.
  if (bytes_->bytes.size() != length_) bytes_ = std::make_shared<Buffer>(Buffer{OnTheHeap(std::string(View()))});
  bytes_->handedOut = true;
  return bytes_->bytes;
}

AnsiString& AnsiString::Append(std::string_view tail) {
  if (tail.empty()) return *this;
  if (bytes_ == nullptr || bytes_->handedOut || bytes_->bytes.size() != length_) {
    std::string fresh;
    fresh.reserve(length_ + tail.size());
    fresh.append(View()).append(tail);
    bytes_ = std::make_shared<Buffer>(Buffer{OnTheHeap(std::move(fresh))});
  } else if (kMoveBytesAtEveryAppend) {
    std::string moved;
    moved.reserve(std::max(bytes_->bytes.capacity(), length_ + tail.size()));
    moved.append(bytes_->bytes).append(tail);
    bytes_->bytes.swap(moved);  // the old bytes are freed with `moved`
  } else {
    bytes_->bytes.append(tail);  // also when tail lies in the buffer itself
  }
  length_ += tail.size();
  return *this;
}
