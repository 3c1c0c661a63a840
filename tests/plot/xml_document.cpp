/*
 * Checks and reads XML text in one forward pass by recursive descent, then answers queries over
 * the resulting tree. A single byte position is shared by the parsing steps: each step expects it
 * on the first character of its construct and leaves it just past the last. The first violation
 * throws a message string, which is caught at the top and turned into an error with the byte
 * position, so a failed parse yields no tree. Each element owns its children, and the query
 * functions hand out plain pointers into that ownership.
 */
#include "plot/xml_document.h"

#include <cctype>
#include <functional>

namespace plot_test {

// The pointer refers to the value inside the map, so it lasts only as long as this element. Null
// means the attribute is missing, which keeps that case apart from an attribute with an empty
// value.
const std::string* XmlElement::attribute(const std::string& key) const {
  const auto found = attributes.find(key);
  return found == attributes.end() ? nullptr : &found->second;
}

// The class is compared as a whole string: an element with class "p q" is not found by "p". The
// returned pointers are owned by the tree and dangle once the document is destroyed.
std::vector<const XmlElement*> XmlElement::find_all(const std::string& wanted, const std::string& css_class) const {
  std::vector<const XmlElement*> found;
  // A std::function rather than auto, because the lambda has to call itself by name.
  std::function<void(const XmlElement&)> walk = [&](const XmlElement& element) {
    for (const auto& child : element.children) {
      const std::string* cls = child->attribute("class");
      if ((wanted.empty() || child->name == wanted) && (css_class.empty() || (cls != nullptr && *cls == css_class))) {
        found.push_back(child.get());
      }
      walk(*child);
    }
  };
  walk(*this);
  return found;
}

std::string XmlElement::all_text() const {
  std::string out = text;
  // An element's own text comes first, whatever its position among the children: "a<b>x</b>c"
  // gives "acx", since the tree does not record where a child interrupted the text.
  for (const auto& child : children) out += child->all_text();
  return out;
}

namespace {

class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  XmlDocument run() {
    XmlDocument doc;
    try {
      skip_misc();
      if (!at("<")) fail("no root element");
      doc.root = element();
      skip_misc();
      if (pos_ != s_.size()) fail("content after the root element");
    } catch (const std::string& message) {
      doc.error = message + " at byte " + std::to_string(pos_);
      // The root is already stored when the failure is content after it, so it is dropped here to
      // keep a refused document without a tree.
      doc.root.reset();
    }
    return doc;
  }

 private:
  [[noreturn]] void fail(const std::string& message) { throw message; }
  // compare cuts the range at the end of the text, so a token longer than the rest simply does not
  // match. This needs pos_ <= size; beyond that compare throws std::out_of_range, which run() does
  // not catch.
  bool at(const char* token) const { return s_.compare(pos_, std::char_traits<char>::length(token), token) == 0; }
  bool eof() const { return pos_ >= s_.size(); }

  void skip_space() {
    while (!eof() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }

  void skip_until(const char* end) {
    const std::size_t found = s_.find(end, pos_);
    if (found == std::string::npos) fail(std::string("missing ") + end);
    pos_ = found + std::char_traits<char>::length(end);
  }

  // White space, comments and processing instructions between elements.
  void skip_misc() {
    for (;;) {
      skip_space();
      if (at("<?")) skip_until("?>");
      else if (at("<!--")) skip_until("-->");
      else return;
    }
  }

  static bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }
  static bool name_char(char c) {
    return name_start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  }

  std::string name() {
    if (eof() || !name_start(s_[pos_])) fail("expected a name");
    const std::size_t start = pos_;
    while (!eof() && name_char(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  // Starts on '&' and ends past ';'. For "&#x42;" the body is "#x42", its digits "42" are read in
  // base 16 as 66, and the result is "B".
  std::string entity() {
    const std::size_t end = s_.find(';', pos_);
    // The distance limit stops a stray '&' from pairing with a ';' far off in later text; it
    // allows a body of at most nine characters.
    if (end == std::string::npos || end - pos_ > 10) fail("unterminated entity");
    const std::string body = s_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    if (body == "amp") return "&";
    if (body == "lt") return "<";
    if (body == "gt") return ">";
    if (body == "quot") return "\"";
    if (body == "apos") return "'";
    if (body.size() > 1 && body[0] == '#') {
      long code = 0;
      try {
        code = body[1] == 'x' ? std::stol(body.substr(2), nullptr, 16) : std::stol(body.substr(1));
      } catch (...) {
        fail("bad character reference");
      }
      if (code <= 0) fail("bad character reference");
      // Codes from 128 up become a single "?" instead of being encoded, so "&#228;" reads as "?".
      return code < 128 ? std::string(1, static_cast<char>(code)) : std::string("?");
    }
    fail("unknown entity &" + body + ";");
  }

  std::unique_ptr<XmlElement> element() {
    ++pos_;  // '<'
    auto node = std::make_unique<XmlElement>();
    node->name = name();
    for (;;) {
      // Remembered to tell whether any space was skipped. The two tag ends are tested first
      // because they need no space before them, while an attribute does.
      const std::size_t before = pos_;
      skip_space();
      if (at("/>")) {
        pos_ += 2;
        return node;
      }
      if (at(">")) {
        ++pos_;
        break;
      }
      if (pos_ == before) fail("expected white space before an attribute");
      const std::string key = name();
      skip_space();
      if (!at("=")) fail("attribute " + key + " without a value");
      ++pos_;
      skip_space();
      if (eof() || (s_[pos_] != '"' && s_[pos_] != '\'')) fail("unquoted attribute " + key);
      const char quote = s_[pos_++];
      std::string value;
      while (!eof() && s_[pos_] != quote) {
        if (s_[pos_] == '<') fail("'<' in attribute " + key);
        if (s_[pos_] == '&') value += entity();
        else value += s_[pos_++];
      }
      if (eof()) fail("unterminated attribute " + key);
      ++pos_;
      if (!node->attributes.emplace(key, value).second) fail("duplicate attribute " + key);
    }
    // Content.
    for (;;) {
      if (eof()) fail("element <" + node->name + "> is not closed");
      // The longer tokens that begin with '<' must all be tested before the plain '<' below, which
      // would otherwise take them for a child element.
      if (at("</")) {
        pos_ += 2;
        const std::string closing = name();
        skip_space();
        if (!at(">")) fail("malformed end tag");
        ++pos_;
        if (closing != node->name) fail("</" + closing + "> closes <" + node->name + ">");
        return node;
      }
      if (at("<!--")) {
        skip_until("-->");
        continue;
      }
      if (at("<?")) {
        skip_until("?>");
        continue;
      }
      if (at("<![CDATA[")) {
        const std::size_t start = pos_ + 9;
        skip_until("]]>");
        // skip_until has moved pos_ past "]]>", hence the 3 taken off. The section is copied raw:
        // '&' and '<' inside it stay as they are.
        node->text += s_.substr(start, pos_ - 3 - start);
        continue;
      }
      if (at("<")) {
        node->children.push_back(element());
        continue;
      }
      if (s_[pos_] == '&') {
        node->text += entity();
        continue;
      }
      if (at("]]>")) fail("']]>' in text");
      node->text += s_[pos_++];
    }
  }

  // Only a reference: the text must outlive the parser, as it does in parse_xml, where the parser
  // is a temporary.
  const std::string& s_;
  std::size_t pos_ = 0;
};

}  // namespace

XmlDocument parse_xml(const std::string& text) { return Parser(text).run(); }

}  // namespace plot_test
