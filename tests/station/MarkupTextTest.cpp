// Markup text: any bytes give well-formed XML, checked by libxml2's strict parser.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>

#include "station/MarkupText.h"

namespace {

// Parses strictly (no recovery, no network) and returns the text of the root's attribute `a`
// and of its content, joined by '|'; empty when it is not well-formed.
std::string ParsedBack(const std::string& escaped) {
  const std::string document = "<r a=\"" + escaped + "\">" + escaped + "</r>";
  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "t.xml",
                                "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return "";
  xmlNodePtr root = xmlDocGetRootElement(doc);
  xmlChar* attribute = xmlGetProp(root, reinterpret_cast<const xmlChar*>("a"));
  xmlChar* content = xmlNodeGetContent(root);
  const std::string text = std::string(reinterpret_cast<const char*>(attribute)) + "|" +
                           reinterpret_cast<const char*>(content);
  xmlFree(attribute);
  xmlFree(content);
  xmlFreeDoc(doc);
  return text;
}

TEST(EscapeMarkup, KeepsEveryPrintableTextAsItIs) {
  for (const std::string text :
       {"SN <1> & \"2\" 'x'", "Prüfstand Süd", "&amp;", "a\tb", "two\r\nlines"}) {
    EXPECT_EQ(ParsedBack(station::EscapeMarkup(text)), text + "|" + text);
  }
}

TEST(EscapeMarkup, ReplacesWhatXmlCannotHold) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string read;
  };
  const Case cases[] = {
      {std::string("a\x01"
                   "b"),
       "a" + replacement + "b"},
      {"a\xFF"
       "b",
       "a" + replacement + "b"},
      {"\xC3", replacement},                                      // a lead byte cut off
      {"\xC0\xAF", replacement + replacement},                    // an overlong form of '/'
      {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate
  };
  for (const Case& c : cases) {
    const std::string escaped = station::EscapeMarkup(c.bytes);
    EXPECT_EQ(ParsedBack(escaped), c.read + "|" + c.read);
  }
  EXPECT_FALSE(station::IsPrintableText("a\x01"));
  EXPECT_FALSE(station::IsPrintableText("a\xFF"));
  EXPECT_TRUE(station::IsPrintableText("Prüfstand 3"));
}

}  // namespace
