#pragma once

#include "tools/webservice/Database.h"

#include <string>
#include <vector>

namespace ZEL::Web {

// The pages of the service a browser opens (its front page, the program's
// help, registration and the personal model centre) and its short message
// pages. Every outside text is escaped.
class HtmlPages {
public:
    // Where the program's help and the registration form are served.
    static constexpr const char* kHelpAddress = "/index.php?s=/Home/Software/index.html";
    static constexpr const char* kRegisterAddress = "/register";

    static std::string escape(const std::string& text);

    // What the service is, with links to the help and the registration.
    static std::string homePage();
    // The program's help: what it does, how to start and where to go next.
    static std::string helpPage();

    // The registration form; message (may be empty) is shown above it.
    static std::string registerPage(const std::string& message, const std::string& userName,
                                    const std::string& nickname);
    static std::string messagePage(const std::string& title, const std::string& text);

    struct CentreData {
        UserRecord user;
        std::vector<ModelRecord> uploads;
        std::vector<ModelRecord> favourites;
        std::vector<ModelRecord> others;  // recent models of other users
        std::string token;
        std::string message;
        long long modelLimit = 0;
    };
    static std::string centrePage(const CentreData& data);

private:
    static std::string frame(const std::string& title, const std::string& body);
};

}  // namespace ZEL::Web
