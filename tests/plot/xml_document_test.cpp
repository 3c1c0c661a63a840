// The well-formedness check that the picture tests rely on must itself
// accept what is well formed and refuse what is not.
#include <gtest/gtest.h>

#include "plot/xml_document.h"

namespace {

using plot_test::parse_xml;

TEST(XmlDocument, AcceptsWellFormedDocuments) {
  const char* const documents[] = {
      "<svg/>",
      "<?xml version=\"1.0\"?>\n<svg a=\"1\" b='2'><g><text>a &amp; b &lt;c&gt; &#65;&#x42;</text></g></svg>\n",
      "<!-- before --><svg><!-- inside --><line x1=\"0\"/></svg><!-- after -->",
      "<svg><![CDATA[ <raw> & ]]></svg>",
  };
  for (const char* text : documents) {
    const auto doc = parse_xml(text);
    EXPECT_TRUE(doc.ok()) << text << ": " << doc.error;
  }
}

TEST(XmlDocument, RefusesMalformedDocuments) {
  // Most entries break a single rule. "&nbsp;" is refused because XML itself predefines just five
  // entities, and in "a & b" no ';' follows the ampersand. The last entry lacks its closing quote,
  // so the value swallows "/>" and runs to the end of the text.
  const char* const documents[] = {
      "",
      "just text",
      "<svg>",
      "<svg></g>",
      "<svg><g></svg></g>",
      "<svg a=1/>",
      "<svg a=\"1\" a=\"2\"/>",
      "<svg a=\"1\"b=\"2\"/>",
      "<svg a=\"x<y\"/>",
      "<svg>&nbsp;</svg>",
      "<svg>a & b</svg>",
      "<svg/><svg/>",
      "<svg/>trailing",
      "<svg a=\"unterminated/>",
  };
  for (const char* text : documents) EXPECT_FALSE(parse_xml(text).ok()) << "accepted: " << text;
}

TEST(XmlDocument, KeepsTreeAttributesAndText) {
  const auto doc = parse_xml(
      "<svg><g class=\"p\"><circle class=\"spot\" r=\"2\"/><circle class=\"other\"/></g>"
      "<text class=\"caption\">a &quot;b&quot;</text></svg>");
  // Must stop the test on failure, since a refused document has a null root that the next lines
  // would dereference.
  ASSERT_TRUE(doc.ok()) << doc.error;
  // The circles are grandchildren of the root, so this also shows that the search goes below
  // direct children.
  EXPECT_EQ(doc.root->find_all("circle").size(), 2u);
  const auto spots = doc.root->find_all("circle", "spot");
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_EQ(*spots[0]->attribute("r"), "2");
  EXPECT_EQ(doc.root->find_all("text", "caption")[0]->all_text(), "a \"b\"");
}

}  // namespace
