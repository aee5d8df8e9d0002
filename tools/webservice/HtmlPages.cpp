/*
 * Builds the service's HTML pages as strings. Each page builder makes a body and passes it to
 * frame, which adds the document head, the shared style sheet and the title as a heading. Outside
 * text goes through escape before it joins any markup, but frame inserts the body as it is.
 * centrePage draws its page from a CentreData: the user's line, a picture upload form and three
 * lists of model cards, and every form on it carries the page token.
 */
#include "tools/webservice/HtmlPages.h"

#include <algorithm>
#include <ctime>

namespace ZEL::Web {

namespace {

// Formats seconds since the epoch as a UTC date, so 86400 gives 1970/01/02. When gmtime_r cannot
// convert the value, the card shows an empty date.
std::string dateText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return {};
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d", &tm);
    return buf;
}

}  // namespace

// Replaces the five characters that can end an element's text or a quoted attribute value with
// entities, so a<"b" becomes a&lt;&quot;b&quot;. Every other byte, UTF-8 sequences included, is
// copied unchanged.
std::string HtmlPages::escape(const std::string& text)
{
    std::string out;
    // The result is never shorter than the input, so this reserves enough for the common case of
    // nothing to replace.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// The title is escaped for both the title element and the heading. The body goes in verbatim, so
// every caller must escape the outside text within it.
std::string HtmlPages::frame(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escape(title) +
           "</title>\n<style>body{font-family:sans-serif;max-width:760px;margin:2em auto;"
           "color:#333}label{display:block;margin:.6em 0}input[type=text],input[type=password]"
           "{width:18em}.msg{padding:.5em;background:#eef}.models{display:flex;flex-wrap:wrap;"
           "gap:10px}.model{width:150px;border:1px solid #ccc;padding:6px}.model img{width:140px;"
           "height:140px;object-fit:contain;background:#f4f4f4}</style></head>\n<body>\n<h1>" +
           escape(title) + "</h1>\n" + body + "</body></html>\n";
}

std::string HtmlPages::homePage()
{
    // The page is fixed text except for the two link targets, which are escaped like any other
    // text placed in an attribute.
    return frame(
        "Tarvo web service",
        "<p>This service keeps the accounts, designs and shared models of Tarvo, the desktop "
        "program for arranging, modelling and preparing mesh models for 3D printing. The "
        "program talks to it by itself; a browser needs only these pages:</p>\n<ul>\n"
        "<li><a href=\"" + escape(kHelpAddress) +
            "\">Help</a>: what the program does and how to start.</li>\n"
            "<li><a href=\"" + escape(kRegisterAddress) +
            "\">Register</a>: a new account, to sign in with in the program.</li>\n"
            "<li>Model centre: your uploads, your favourites and your picture. Open it from "
            "the program: the menu of a design in the WareHouse tab, &ldquo;enter personal "
            "center&rdquo;. Its link holds for an hour.</li>\n</ul>\n");
}

std::string HtmlPages::helpPage()
{
    return frame(
        "Tarvo help",
        "<p>Tarvo arranges mesh models on a print bed, changes them with its modelling tools "
        "and plug-ins, slices them for a 3D printer and shows the G-code it made. With an "
        "account you keep your designs on this service and share models with other "
        "users.</p>\n"
        "<h2>Starting</h2>\n<ol>\n"
        "<li>Start the program together with this service with <code>scripts/run.sh</code> "
        "of the program's sources; a model file named after it (an STL, OBJ or TVM file) opens on "
        "the print bed.</li>\n"
        "<li>Sign in with the demo account the README names, or <a href=\"" +
            escape(kRegisterAddress) +
            "\">register</a> an account of your own first.</li>\n"
            "<li>Open a model with <b>Import Model...</b>, or drop its file on the window.</li>\n"
            "</ol>\n"
            "<h2>The three tabs</h2>\n<dl>\n"
            "<dt><b>Design</b></dt><dd>Move, turn, scale, copy and mirror the selected "
            "models, combine them (union, subtraction, intersection), group and colour them, "
            "and use the modelling plug-ins.</dd>\n"
            "<dt><b>WareHouse</b></dt><dd>Your local saves, with the menu of each design "
            "(rename, delete, upload, and the model centre), and once signed in your "
            "uploads and favourites on this service.</dd>\n"
            "<dt><b>3DPrint</b></dt><dd>The printer's settings, slicing, and the preview "
            "of the G-code, layer by layer.</dd>\n</dl>\n"
            "<h2>Keys</h2>\n<ul>\n"
            "<li><b>F1</b> this help; <b>F2</b> the version of the program.</li>\n"
            "<li><b>Ctrl+A</b> selects every model; <b>Ctrl+Z</b> and <b>Ctrl+Shift+Z</b> "
            "undo and redo; <b>G</b> groups the selection, <b>Shift+G</b> ungroups it.</li>\n"
            "</ul>\n"
            "<p>When no browser can be started, the program shows the address of the page "
            "it meant to open: type it into a browser on the same computer. The model "
            "centre's address holds a key to your model centre and is not shown.</p>\n");
}

std::string HtmlPages::messagePage(const std::string& title, const std::string& text)
{
    // The text is escaped, so it can never carry markup of its own.
    return frame(title, "<p>" + escape(text) + "</p>\n");
}

// The user name and nickname are escaped and written back into their fields. The password fields
// never get a value, so a form shown again never echoes a password.
std::string HtmlPages::registerPage(const std::string& message, const std::string& userName,
                                    const std::string& nickname)
{
    std::string body;
    // An empty message leaves out the highlighted paragraph entirely.
    if (!message.empty())
        body += "<p class=\"msg\">" + escape(message) + "</p>\n";
    // The form posts back to kRegisterAddress. The maxlength and required attributes bind only the
    // browser, not what a post may contain.
    body +=
        "<form method=\"post\" action=\"" + std::string(kRegisterAddress) + "\">\n"
        "<label>User name (no blanks) <input type=\"text\" name=\"username\" maxlength=\"32\" "
        "required value=\"" +
        escape(userName) +
        "\"></label>\n"
        "<label>Nickname <input type=\"text\" name=\"nickname\" maxlength=\"32\" value=\"" +
        escape(nickname) +
        "\"></label>\n"
        "<label>Password <input type=\"password\" name=\"password\" maxlength=\"128\" "
        "required></label>\n"
        "<label>Password again <input type=\"password\" name=\"password2\" maxlength=\"128\" "
        "required></label>\n"
        "<button type=\"submit\">Register</button>\n</form>\n";
    return frame("Register", body);
}

std::string HtmlPages::centrePage(const CentreData& d)
{
    // The token is escaped once and then placed in the hidden token field of every form on the
    // page, both the avatar form and each card's form.
    const std::string token = escape(d.token);
    std::string body;
    if (!d.message.empty())
        body += "<p class=\"msg\">" + escape(d.message) + "</p>\n";
    body += "<p>";
    // The round picture appears only when the user has a cover path. Its alt text is empty because
    // the nickname follows it.
    if (!d.user.coverPath.empty())
        body += "<img src=\"" + escape(d.user.coverPath) +
                "\" alt=\"\" style=\"width:64px;height:64px;border-radius:32px;"
                "vertical-align:middle\"> ";
    // The count is of the uploads passed in, measured against modelLimit: 3 uploads and a limit of
    // 10 read 3/10 models.
    body += "<b>" + escape(d.user.nickname) + "</b> (" + escape(d.user.name) + ") &middot; " +
            std::to_string(d.user.points) + " coins &middot; " +
            std::to_string(d.uploads.size()) + "/" + std::to_string(d.modelLimit) + " models</p>\n";
    // The file field needs multipart/form-data. The accept list only filters the browser's file
    // picker.
    body +=
        "<form method=\"post\" action=\"/center/avatar\" enctype=\"multipart/form-data\">"
        "<input type=\"hidden\" name=\"token\" value=\"" +
        token +
        "\">Picture (PNG or JPEG, up to 2 MB): <input type=\"file\" name=\"avatar\" "
        "accept=\"image/png,image/jpeg\"> <button type=\"submit\">Set picture</button></form>\n";

    // Draws one model as a card: picture, name, date, description, download link, and a form that
    // posts the token and mid to action. The action and extra arguments are inserted unescaped, so
    // only the fixed strings below are passed to them; label is escaped.
    auto card = [&](const ModelRecord& m, const std::string& action, const std::string& label,
                    const std::string& extra) {
        std::string c = "<div class=\"model\">";
        if (!m.imagePath.empty())
            c += "<img src=\"" + escape(m.imagePath) + "\" alt=\"\">";
        c += "<div><b>" + escape(m.name) + "</b></div><div>" + dateText(m.date) + "</div>";
        if (!m.description.empty())
            c += "<div>" + escape(m.description) + "</div>";
        c += "<div><a href=\"" + escape(m.filePath) + "\">download</a></div>";
        c += "<form method=\"post\" action=\"" + action +
             "\"><input type=\"hidden\" name=\"token\" value=\"" + token +
             "\"><input type=\"hidden\" name=\"mid\" value=\"" + std::to_string(m.id) + "\">" +
             extra + "<button type=\"submit\">" + escape(label) + "</button></form></div>\n";
        return c;
    };

    body += "<h2>My uploads</h2>\n<div class=\"models\">\n";
    for (const auto& m : d.uploads)
        body += card(m, "/center/delete", "Delete", "");
    // The empty-list notes come after the loop and sit inside the same flex container as the
    // cards.
    if (d.uploads.empty())
        body += "<p>No models uploaded yet.</p>\n";
    body += "</div>\n<h2>My favourites</h2>\n<div class=\"models\">\n";
    for (const auto& m : d.favourites)
        body += card(m, "/center/favorite", "Remove", "<input type=\"hidden\" name=\"on\" value=\"0\">");
    if (d.favourites.empty())
        body += "<p>No favourites yet.</p>\n";
    body += "</div>\n<h2>Recent models</h2>\n<div class=\"models\">\n";
    for (const auto& m : d.others) {
        // A recent model that is already a favourite gets no card. Each recent model costs a
        // linear scan of the favourites. A recent list made only of favourites shows an empty
        // section with no note.
        const bool isFavourite =
            std::any_of(d.favourites.begin(), d.favourites.end(),
                        [&](const ModelRecord& f) { return f.id == m.id; });
        if (!isFavourite)
            body += card(m, "/center/favorite", "Add to favourites",
                         "<input type=\"hidden\" name=\"on\" value=\"1\">");
    }
    body += "</div>\n";
    return frame("Model centre", body);
}

}  // namespace ZEL::Web
