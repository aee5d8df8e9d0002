/*
 * Serves the model centre, where a page token in the URL or form stands for the user instead of a
 * password. The page shows the user's uploads and favourites and the latest models of others. Each
 * form handler resolves its token through centreUser, acts only for that user, and answers with a
 * redirect back to the page that carries the same token. Deleting a model and its files happens
 * under commitMutex, the same lock the design form takes.
 */
#include "tools/webservice/WebService.h"

#include "tools/webservice/CheckedWrite.h"
#include "tools/webservice/FormData.h"
#include "tools/webservice/HtmlPages.h"
#include "tools/webservice/PasswordHash.h"
#include "tools/webservice/ServiceReply.h"
#include "tools/webservice/StaticFiles.h"

#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <system_error>

// The model centre: the page a page token opens, and its forms that delete a
// model, mark a favourite and change the avatar.

namespace fs = std::filesystem;

namespace ZEL::Web {

void WebService::handleCentrePage(const httplib::Request&, httplib::Response& res,
                                  const std::string& token)
{
    // A missing or expired token and a token whose user no longer exists all get the same 403
    // page.
    const auto uid = tokenOwner(token);
    const auto user = uid ? db->userById(*uid) : std::nullopt;
    if (!user) {
        ServiceReply::html(res, 403,
                  HtmlPages::messagePage("Model centre",
                                         "This link has expired. Open the model centre again "
                                         "from the program."));
        return;
    }
    HtmlPages::CentreData data;
    data.user = *user;
    data.uploads = db->uploads(user->id);
    data.favourites = db->favourites(user->id);
    // The 50 latest models are fetched before the user's own are dropped, so the list of others
    // can hold fewer than 50.
    for (const auto& m : db->latestModels(50)) {
        if (m.owner != user->id)
            data.others.push_back(m);
    }
    data.token = token;
    data.modelLimit = kModelLimit;
    ServiceReply::html(res, 200, HtmlPages::centrePage(data));
}

std::optional<std::int64_t> WebService::centreUser(const std::string& token,
                                                   httplib::Response& res)
{
    // The 403 page is written into res here, so callers only return.
    const auto uid = tokenOwner(token);
    if (!uid)
        ServiceReply::html(res, 403, HtmlPages::messagePage("Model centre", "This link has expired."));
    return uid;
}

void WebService::redirectToCentre(httplib::Response& res, const std::string& token)
{
    // A 303 makes the browser follow with a GET, so reloading the page does not send the form
    // again.
    res.status = 303;
    res.set_header("Location", "/center?token=" + FormData::percentEncode(token));
}

void WebService::handleCentreDelete(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const std::string token = form->value("token");
    const auto uid = centreUser(token, res);
    const auto mid = form->integer("mid");
    if (!uid)
        return;
    // A missing mid or another user's model changes nothing, yet the user is still sent back to
    // the page.
    if (mid) {
        std::lock_guard<std::mutex> lock(commitMutex);
        const auto model = db->model(*mid);
        if (model && model->owner == *uid) {
            db->deleteModel(model->id);
            removeModelFiles(model->id, "");
        }
    }
    redirectToCentre(res, token);
}

void WebService::handleCentreFavourite(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const std::string token = form->value("token");
    const auto uid = centreUser(token, res);
    const auto mid = form->integer("mid");
    if (!uid)
        return;
    // A missing "on" field marks the favourite, and "on=0" removes it.
    if (mid && db->model(*mid))
        db->setFavourite(*uid, *mid, form->integer("on").value_or(1) != 0);
    redirectToCentre(res, token);
}

void WebService::handleCentreAvatar(const httplib::Request& req, httplib::Response& res)
{
    // The avatar form comes as multipart parts, so the token is read from its parts and not
    // through readForm.
    const std::string token =
        req.has_file("token") ? req.get_file_value("token").content : std::string();
    const auto uid = centreUser(token, res);
    if (!uid)
        return;
    const std::string bytes =
        req.has_file("avatar") ? req.get_file_value("avatar").content : std::string();
    // The type is known by the file's leading signature bytes. A body shorter than the signature
    // matches neither, so an empty upload is refused.
    const bool png = bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    const bool jpeg = bytes.compare(0, 3, "\xff\xd8\xff") == 0;
    if (bytes.size() > kMaxAvatarBytes || (!png && !jpeg)) {
        ServiceReply::html(res, 400,
                  HtmlPages::messagePage("Model centre",
                                         "The picture must be a PNG or JPEG file of at most 2 MB."));
        return;
    }
    // Each picture gets a new random name after the user id. The old file is removed only after
    // the new one is written.
    const std::string fileName =
        std::to_string(*uid) + "_" + PasswordHash::randomHex(6) + (png ? ".png" : ".jpg");
    const fs::path target = fs::path(filesDir) / "avatars" / fileName;
    if (!CheckedWrite::replace(target.string(), bytes)) {
        ServiceReply::html(res, 500, HtmlPages::messagePage("Model centre", "The picture was not saved."));
        return;
    }
    const auto user = db->userById(*uid);
    const std::string oldPrefix = "/files/avatars/";
    // The old avatar is deleted only when its path lies under /files/avatars/ and names a single
    // safe file there. Removal errors are ignored.
    if (user && user->coverPath.compare(0, oldPrefix.size(), oldPrefix) == 0) {
        const std::string oldName = user->coverPath.substr(oldPrefix.size());
        if (StaticFiles::isSafeRelativePath(oldName) && oldName.find('/') == std::string::npos) {
            std::error_code ec;
            fs::remove(fs::path(filesDir) / "avatars" / oldName, ec);
        }
    }
    db->setCoverPath(*uid, oldPrefix + fileName);
    redirectToCentre(res, token);
}

}  // namespace ZEL::Web
