// A small XML reader for the tests: it checks that a document is well formed
// (one root element, matched and properly nested tags, quoted and unique
// attributes, known entities, nothing but white space, comments and
// processing instructions outside the root) and keeps the element tree.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plot_test {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;  // values with entities resolved
  std::vector<std::unique_ptr<XmlElement>> children;
  std::string text;  // character data directly inside, entities resolved

  const std::string* attribute(const std::string& key) const;
  // Every element below this one (not this one) with `name` (empty: any) and,
  // when `css_class` is given, the class attribute equal to it; document order.
  std::vector<const XmlElement*> find_all(const std::string& name, const std::string& css_class = "") const;
  // This element's own text and that of every element below it.
  std::string all_text() const;
};

struct XmlDocument {
  std::unique_ptr<XmlElement> root;
  std::string error;  // empty when the document is well formed
  bool ok() const { return root != nullptr && error.empty(); }
};

XmlDocument parse_xml(const std::string& text);

}  // namespace plot_test
