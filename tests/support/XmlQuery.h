// A parsed XML or HTML document asked by XPath: its nodes, their attributes and their text.
// It owns the document.
#pragma once

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <string>
#include <vector>

class XmlQuery {
 public:
  // Takes over `doc`: the caller must not free it, nor use its nodes after this object is gone.
  explicit XmlQuery(xmlDocPtr doc) : doc_(doc), context_(xmlXPathNewContext(doc)) {}
  ~XmlQuery() {
    // The context refers to the document, so it goes first.
    xmlXPathFreeContext(context_);
    xmlFreeDoc(doc_);
  }
  XmlQuery(const XmlQuery&) = delete;
  XmlQuery& operator=(const XmlQuery&) = delete;

  std::vector<xmlNodePtr> Nodes(const std::string& path) const {
    xmlXPathObjectPtr found =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context_);
    std::vector<xmlNodePtr> nodes;
    // A failed evaluation gives null and a result that is no node set has no nodesetval; both end
    // as an empty vector.
    if (found != nullptr && found->nodesetval != nullptr)
      for (int i = 0; i < found->nodesetval->nodeNr; ++i)
        nodes.push_back(found->nodesetval->nodeTab[i]);
    // Frees the result but not the document's nodes in it, which the returned pointers still name.
    xmlXPathFreeObject(found);
    return nodes;
  }
  static std::string Attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    // A missing attribute reads as empty text, just like one that is present but empty.
    const std::string text = value == nullptr ? "" : reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
  }
  static std::string Content(xmlNodePtr node) {
    xmlChar* value = xmlNodeGetContent(node);
    const std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
  }

 private:
  xmlDocPtr doc_;
  xmlXPathContextPtr context_;
};
