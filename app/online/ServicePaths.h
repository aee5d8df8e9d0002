#pragma once

// Paths of the web service's requests, relative to a server's base address
// (join them with ServiceAddresses::join). The service routes on the query
// parameter "s", so every request goes to "/index.php".

namespace ZEL::ServicePaths {

// Form POST on the account server, then on the web server. Reply: numbers
// separated by blanks; the first above 0 accepts, the second is the user id.
inline constexpr const char* Login = "index.php?s=/Home/Login/login";

// Form POST on the web server. Reply: JSON "nickname", "cover_path",
// "points" and "reg_time" (the last two as decimal strings).
inline constexpr const char* UserInfo = "index.php?s=/Home/Ucenter/vykUserInfo/";

// Form POST on the web server with "&type=" 1 (uploads) or 0 (favourites).
// Reply: JSON "status" and "lists" (objects with "id" and "name").
inline constexpr const char* ModelList = "index.php?s=/Home/Update/get_model_list/";

// Form POST on the web server; the model id follows the path directly.
// Reply: JSON "status", "date", "name", "file_path", "image_path", "type".
inline constexpr const char* ModelInfo = "index.php?s=/Home/Update/get_model_info/mid/";

// Raw body POST on the web server, followed by "/uid/", "/filename/" and
// "/type/" values. Reply: an integer.
inline constexpr const char* Upload = "/index.php?s=/home/Model/vykUpload";

// Form POST on the web server: "&filename=", "&name=" and the design's fields.
inline constexpr const char* AddModel = "/index.php?s=/Home/Model/vykAddModel";

// Form POST on the web server. Reply: JSON "token".
inline constexpr const char* Token = "/index.php?s=/Home/Ucenter/getToken/";

// Form POST on the feedback server: "&title=", "&type=", "&contact=",
// "&content=". Reply: JSON "status" (decimal string) and "msg".
inline constexpr const char* Feedback = "index.php?s=/Home/Feedback/addFeedback/";

// Pages opened in the browser on the web server; each is a page of the
// service that says what it is for.
// The front page, which the about box links to.
inline constexpr const char* HomePage = "";
// The program's help (F1).
inline constexpr const char* HelpPage = "/index.php?s=/Home/Software/index.html";
// The registration form (the login window's Register button).
inline constexpr const char* RegisterPage = "index.php?s=/Home/Article/detail/id/17.html";
// The user's model centre; a page token (Token), percent-encoded, follows.
inline constexpr const char* ModelsPage = "/index.php?s=/Home/Ucenter/models/token/";

// Every page above: the program opens no other address in a browser.
inline constexpr const char* BrowserPages[] = {HomePage, HelpPage, RegisterPage, ModelsPage};

}  // namespace ZEL::ServicePaths
