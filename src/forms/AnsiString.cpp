#include "AnsiString.h"

#include "SysUtils.h"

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
  if (!bytes.empty()) bytes_ = std::make_shared<Buffer>(Buffer{std::move(bytes)});
}

const std::string& AnsiString::Bytes() const {
  static const std::string kEmpty;
  if (bytes_ == nullptr) return kEmpty;
  // A copy that appended in place made the buffer longer than this text.
  if (bytes_->bytes.size() != length_) bytes_ = std::make_shared<Buffer>(Buffer{std::string(View())});
  bytes_->handedOut = true;
  return bytes_->bytes;
}

AnsiString& AnsiString::Append(std::string_view tail) {
  if (tail.empty()) return *this;
  if (bytes_ == nullptr || bytes_->handedOut || bytes_->bytes.size() != length_) {
    std::string fresh;
    fresh.reserve(length_ + tail.size());
    fresh.append(View()).append(tail);
    bytes_ = std::make_shared<Buffer>(Buffer{std::move(fresh)});
  } else {
    bytes_->bytes.append(tail);  // also when tail lies in the buffer itself
  }
  length_ += tail.size();
  return *this;
}
