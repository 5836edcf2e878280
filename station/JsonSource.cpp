#include "station/JsonSource.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/RegularFile.h"
#include "station/Excerpt.h"

namespace station {

PlanError::PlanError(std::string file, SourcePosition position, std::string key,
                     const std::string& why)
    : std::runtime_error(file + ":" + std::to_string(position.line) + ":" +
                         std::to_string(position.column) + ": " + (key.empty() ? "" : key + ": ") +
                         why),
      file_(std::move(file)),
      position_(position),
      key_(std::move(key)),
      why_(why) {}

PlanError::PlanError(const std::string& why) : std::runtime_error(why), why_(why) {}

namespace {

using json = nlohmann::json;

// An iterator over the text that notes how far the parser has read: the parser's events carry
// no position, but each comes right after the token it reports has been read.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* at, std::size_t* read) : at_(at), read_(read) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    if (read_ != nullptr) ++*read_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
    return a.at_ == b.at_;
  }

 private:
  const char* at_ = nullptr;
  std::size_t* read_ = nullptr;
};

std::string TooLarge(const JsonLimits& limits) {
  return "the file is larger than " + std::to_string(limits.mostBytes / Kibibyte) + " KiB";
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The start of the scalar token that ends at or before `read` bytes: back over the one byte the
// parser reads beyond a number and any blank, then over the token itself.
std::size_t ScalarStart(const std::string& text, std::size_t read) {
  std::size_t end = read;
  while (end > 0 && (IsBlank(text[end - 1]) || text[end - 1] == ',' || text[end - 1] == ']' ||
                     text[end - 1] == '}'))
    --end;
  if (end == 0) return 0;
  std::size_t i = end - 1;
  if (text[i] == '"') {
    // Back to the opening quote: one not escaped by an odd run of backslashes.
    while (i > 0) {
      --i;
      if (text[i] != '"') continue;
      std::size_t slashes = 0;
      while (i >= slashes + 1 && text[i - slashes - 1] == '\\') ++slashes;
      if (slashes % 2 == 0) return i;
    }
    return 0;
  }
  while (i > 0 && !IsBlank(text[i - 1]) && text[i - 1] != ',' && text[i - 1] != '[' &&
         text[i - 1] != ':')
    --i;
  return i;
}

// nlohmann's message without its "[json.exception.parse_error.101] parse error at line 1,
// column 2: " prefix, whose position this reader gives itself, and with the text it last read
// as an excerpt.
std::string SyntaxMessage(const std::string& what) {
  const std::string::size_type colon = what.find(": ");
  std::string message = colon == std::string::npos ? what : what.substr(colon + 2);
  constexpr std::string_view LastRead = "last read: '";
  const std::string::size_type read = message.find(LastRead);
  if (read == std::string::npos) return Excerpt(message);
  const std::string::size_type from = read + LastRead.size();
  const std::string::size_type to = message.rfind('\'');
  const std::string token =
      message.substr(from, to == std::string::npos || to < from ? std::string::npos : to - from);
  return message.substr(0, from) + Excerpt(token) + "'";
}

// The pointer tokens of a JSON pointer, outermost first.
std::vector<std::string> TokensOf(json::json_pointer where) {
  std::vector<std::string> tokens;
  while (!where.empty()) {
    tokens.insert(tokens.begin(), where.back());
    where.pop_back();
  }
  return tokens;
}

// The containers being read, each with the member or element being read in it: what both
// passes over a text keep, so that a fault or a sought position can be named by its pointer.
class PathTracker {
 public:
  PathTracker(const std::string& text, const std::size_t& read) : text_(text), read_(read) {}
  virtual ~PathTracker() = default;

  // The SAX events both passes take alike; each pass adds `key` and `parse_error`.
  bool null() { return Value(ScalarAt()); }
  bool boolean(bool) { return Value(ScalarAt()); }
  bool number_integer(json::number_integer_t) { return Value(ScalarAt()); }
  bool number_unsigned(json::number_unsigned_t) { return Value(ScalarAt()); }
  bool number_float(json::number_float_t, const json::string_t&) { return Value(ScalarAt()); }
  bool string(json::string_t&) { return Value(ScalarAt()); }
  bool binary(json::binary_t&) { return Value(ScalarAt()); }
  bool start_object(std::size_t) { return Open(false); }
  bool start_array(std::size_t) { return Open(true); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

 protected:
  struct Frame {
    bool array = false;
    std::size_t elements = 0;
    std::string token;  // the member's key or the element's index
  };

  // The pointer through the first `count` frames.
  json::json_pointer PathThrough(std::size_t count) const {
    json::json_pointer path;
    for (std::size_t i = 0; i < count; ++i) path /= frames_[i].token;
    return path;
  }
  json::json_pointer Path() const { return PathThrough(frames_.size()); }

  // A value starts at `start`: numbered when it is an array's element. False to stop.
  bool Value(std::size_t start) {
    if (frames_.empty() || !frames_.back().array) return ValueStarts(start, false);
    Frame& frame = frames_.back();
    frame.token = std::to_string(frame.elements++);
    return ValueStarts(start, true);
  }
  // A value, numbered when it is an element, at `start`; `element` when it is one.
  virtual bool ValueStarts(std::size_t start, bool element) = 0;
  // A container is about to open, its frame not yet pushed. False to stop.
  virtual bool Opens() { return true; }
  // A container closes, its frame not yet popped.
  virtual void Closes() {}

  std::size_t ScalarAt() const { return ScalarStart(text_, read_); }
  // The bracket is the last byte read.
  std::size_t BracketAt() const { return read_ - 1; }

 private:
  bool Open(bool array) {
    if (!Value(BracketAt()) || !Opens()) return false;
    frames_.push_back({array, 0, {}});
    return true;
  }
  bool Close() {
    Closes();
    frames_.pop_back();
    return true;
  }

 protected:
  const std::string& text_;
  const std::size_t& read_;
  std::vector<Frame> frames_;
};

// The first pass: the text's syntax, its repeated keys and its limits, with the place and
// reason of the first fault.
class BoundedChecker : public PathTracker {
 public:
  struct Fault {
    std::size_t offset = 0;
    json::json_pointer where;
    bool keyed = false;  // `where` names a member or element
    std::string why;
  };

  BoundedChecker(const std::string& text, const std::size_t& read, const JsonLimits& limits)
      : PathTracker(text, read), limits_(limits) {}

  bool key(json::string_t& name) {
    frames_.back().token = name;
    if (!keys_.back().insert(name).second) return Refuse(ScalarAt(), true, "the key is given twice");
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    constexpr int NumberOverflow = 406;
    if (e.id == NumberOverflow) {
      fault_ = Fault{ScalarStart(text_, position), json::json_pointer(), false, "a number too large for a double"};
    } else {
      // nlohmann counts the byte of the fault from 1.
      fault_ = Fault{position > 0 ? position - 1 : 0, json::json_pointer(), false, SyntaxMessage(e.what())};
    }
    return false;
  }

  const std::optional<Fault>& Failure() const { return fault_; }

 private:
  bool ValueStarts(std::size_t start, bool element) override {
    if (++values_ > limits_.mostValues)
      return Refuse(start, false,
                    "more than " + std::to_string(limits_.mostValues) + " values in the file");
    if (element && frames_.back().elements > limits_.mostElements)
      return Refuse(start, true,
                    "an array of more than " + std::to_string(limits_.mostElements) +
                        " elements");
    return true;
  }
  bool Opens() override {
    if (frames_.size() == limits_.mostDepth)
      return Refuse(BracketAt(), true,
                    "nested deeper than " + std::to_string(limits_.mostDepth) + " levels");
    keys_.emplace_back();
    return true;
  }
  void Closes() override { keys_.pop_back(); }
  bool Refuse(std::size_t offset, bool keyed, std::string why) {
    fault_ = Fault{offset, Path(), keyed && !frames_.empty(), std::move(why)};
    return false;
  }

  const JsonLimits& limits_;
  std::size_t values_ = 0;
  std::vector<std::set<std::string>> keys_;  // of each object being read
  std::optional<Fault> fault_;
};

// The second pass, for a refusal only: where the member or element `target` starts.
class PositionFinder : public PathTracker {
 public:
  PositionFinder(const std::string& text, const std::size_t& read,
                 std::vector<std::string> target)
      : PathTracker(text, read), target_(std::move(target)) {}

  bool key(json::string_t& name) {
    frames_.back().token = name;
    return !Found(ScalarAt());
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  std::optional<std::size_t> Start() const { return start_; }

 private:
  bool ValueStarts(std::size_t start, bool element) override { return !element || !Found(start); }
  bool Found(std::size_t start) {
    if (frames_.size() != target_.size()) return false;
    for (std::size_t i = 0; i < target_.size(); ++i)
      if (frames_[i].token != target_[i]) return false;
    start_ = start;
    return true;
  }
  std::vector<std::string> target_;
  std::optional<std::size_t> start_;
};

}  // namespace

JsonSource::JsonSource(std::string file, std::string text, const JsonLimits& limits)
    : file_(std::move(file)), text_(std::move(text)) {
  if (text_.size() > limits.mostBytes) throw PlanError(file_, {}, "", TooLarge(limits));
  std::size_t read = 0;
  BoundedChecker checker(text_, read, limits);
  const CountingIterator first(text_.data(), &read);
  const CountingIterator last(text_.data() + text_.size(), nullptr);
  if (!json::sax_parse(first, last, &checker)) {
    const std::optional<BoundedChecker::Fault>& fault = checker.Failure();
    if (!fault) throw PlanError(file_, PositionOf(text_.size()), "", "not a JSON text");
    throw PlanError(file_, PositionOf(fault->offset), fault->keyed ? KeyName(fault->where) : "",
                    fault->why);
  }
  // Within its limits, the text is read again into values.
  root_ = json::parse(text_);
}

SourcePosition JsonSource::PositionOf(std::size_t offset) const {
  SourcePosition position;
  for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text_[i]);
    if (c == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      // A UTF-8 continuation byte belongs to the character before it.
      ++position.column;
    }
  }
  return position;
}

SourcePosition JsonSource::At(const json::json_pointer& where) const {
  std::size_t read = 0;
  PositionFinder finder(text_, read, TokensOf(where));
  const CountingIterator first(text_.data(), &read);
  const CountingIterator last(text_.data() + text_.size(), nullptr);
  json::sax_parse(first, last, &finder);
  if (finder.Start()) return PositionOf(*finder.Start());
  // The root: where its first byte stands.
  const std::size_t start = text_.find_first_not_of(" \t\r\n");
  return PositionOf(start == std::string::npos ? 0 : start);
}

JsonSource ReadJsonFile(const std::string& file, const JsonLimits& limits) {
  platform::FileText contents = platform::ReadRegularFile(file, limits.mostBytes);
  if (contents.tooLarge) throw PlanError(file, {}, "", TooLarge(limits));
  if (!contents.text)
    throw PlanFileError("'" + file + "' cannot be read: " + platform::WhyNotRead(contents.check));
  return JsonSource(file, std::move(*contents.text), limits);
}

std::string KeyName(const json::json_pointer& where) {
  if (where.empty()) return "(the file)";
  std::string name;
  for (const std::string& part : TokensOf(where)) {
    const bool index = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    if (index) {
      name += "[" + part + "]";
    } else {
      name += (name.empty() ? "" : ".") + Excerpt(part);
    }
  }
  return name;
}

}  // namespace station
