// What every page of the line's view shares: the document around its body (the stylesheet as a
// file of its own, the navigation, the content security policy also as a meta element, so that
// the dashboard's files keep it), the stylesheet itself, and the escaping of the store's texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lineview/LineStatistics.h"
#include "lineview/PageLinks.h"

namespace lineview {

// Nothing from elsewhere, no script at all, styles only from the stylesheet file, forms only
// back to the pages.
inline constexpr const char* PagePolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'";

// The whole page: `title` (escaped) as its title and heading, `body` as it is.
std::string PageDocument(const PageLinks& links, const std::string& title, const std::string& body);

// The one stylesheet of every page, served and written as style.css.
const char* PageStylesheet();

// A text from the store for HTML text or a quoted attribute.
std::string Text(std::string_view text);
// A link: <a href="...">text</a>, both escaped.
std::string Link(const std::string& href, std::string_view text);
// A figure with `decimals`, "-" for none or one not finite.
std::string Shown(std::optional<double> value, int decimals = 2);
// A statistic with `decimals`, or "-" with why there is none as its title.
std::string Shown(const Figure& figure, int decimals = 2);
// A share (0 to 1) as a percentage with one decimal, "-" for none.
std::string Percent(std::optional<double> share);
std::string Percent(const Figure& share);

// A short page saying why a request has no page (a bad query, nothing of that name).
std::string ProblemPage(const PageLinks& links, const std::string& title,
                        const std::string& reason);

}  // namespace lineview
