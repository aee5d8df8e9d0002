#include "tools/webservice/WebService.h"

#include "tools/webservice/CheckedWrite.h"
#include "tools/webservice/FormData.h"
#include "tools/webservice/JsonObject.h"
#include "tools/webservice/PasswordHash.h"
#include "tools/webservice/PrivateFolder.h"
#include "tools/webservice/RegularFile.h"
#include "tools/webservice/ServiceReply.h"
#include "tools/webservice/StorageFull.h"

#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

// Designs: the model lists and information, favourites, uploads into the
// staging area and the design form that publishes them.

namespace fs = std::filesystem;

namespace ZEL::Web {

void WebService::handleModelList(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    const auto type = form->integer("type");
    JsonObject reply;
    if (!user || !type || (*type != 0 && *type != 1)) {
        reply.add("status", "0").add("lists", std::vector<JsonObject>());
        ServiceReply::json(res, reply);
        return;
    }
    const auto models = *type == 1 ? db->uploads(user->id) : db->favourites(user->id);
    std::vector<JsonObject> lists;
    for (const auto& m : models) {
        JsonObject item;
        item.add("id", m.id).add("name", m.name);
        lists.push_back(item);
    }
    reply.add("status", "1").add("lists", lists);
    ServiceReply::json(res, reply);
}

void WebService::handleModelInfo(const httplib::Request& req, httplib::Response& res,
                                 const std::string& midFromPath)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    const auto mid = FormData::toInteger(midFromPath.empty() ? form->value("mid") : midFromPath);
    auto model = user && mid ? db->model(*mid) : std::nullopt;
    // A model's information is its owner's and its favourers' only.
    if (model && model->owner != user->id) {
        const auto favourites = db->favourites(user->id);
        const bool favoured = std::any_of(favourites.begin(), favourites.end(),
                                          [&](const ModelRecord& m) { return m.id == model->id; });
        if (!favoured)
            model.reset();
    }
    JsonObject reply;
    if (!model) {
        reply.add("status", "0");
    } else {
        reply.add("status", "1")
            .add("date", model->date)
            .add("name", model->name)
            .add("file_path", model->filePath)
            .add("image_path", model->imagePath)
            .add("type", model->owner == user->id ? 1 : 0);
    }
    ServiceReply::json(res, reply);
}

std::optional<std::int64_t> WebService::uploader(const httplib::Request& req)
{
    const std::string token = bearerToken(req.get_header_value("Authorization"));
    if (token.empty() || token.size() > 128)
        return std::nullopt;
    return db->tokenUser(PasswordHash::digest(token), ServiceReply::now());
}

void WebService::handleUpload(const httplib::Request& req, httplib::Response& res,
                              const std::string& uidText, const std::string& fileKey,
                              const std::string& typeText)
{
    // The file is the whole body; the user's page token comes in the
    // Authorization field, and only the user it names may stage files under
    // that user id. The file waits in the staging corner of the user and the
    // client's address until the design form takes it into the user's
    // models.
    const auto uid = FormData::toInteger(uidText);
    const auto type = FormData::toInteger(typeText);
    if (!uid || !type || (*type != 0 && *type != 1) || !isSafeFileKey(fileKey)) {
        ServiceReply::text(res, "0");
        return;
    }
    const auto owner = uploader(req);
    if (!owner || *owner != *uid) {
        ServiceReply::text(res, "0");
        res.status = 403;
        return;
    }
    const bool project = *type == 1;
    const std::size_t limit = project ? kMaxProjectBytes : kMaxPictureBytes;
    if (req.body.empty() || req.body.size() > limit || !db->userById(*uid)) {
        ServiceReply::text(res, "0");
        return;
    }
    if (!project && !db->modelByKey(*uid, fileKey) && db->modelCount(*uid) >= kModelLimit) {
        ServiceReply::text(res, "4");
        return;
    }
    // A refusal for room says why: 507 when all users' staged files leave
    // none and this user holds more than the even share of them (another
    // time may have room), 413 when the user's own share does.
    switch (staging.put(*uid, req.remote_addr, fileKey, project, req.body, ServiceReply::now())) {
    case StagingArea::Result::Stored:
        ServiceReply::text(res, "1");
        break;
    case StagingArea::Result::Full:
        ServiceReply::refuse(res, 507, "0", ServiceReply::kStagingFull);
        break;
    case StagingArea::Result::ShareFull:
        ServiceReply::refuse(res, 413, "0", ServiceReply::kStagingShare);
        break;
    case StagingArea::Result::Failed:
        ServiceReply::refuse(res, 500, "0");
        break;
    }
}

void WebService::removeModelFiles(std::int64_t mid, const std::string& keepStem)
{
    std::error_code ec;
    const fs::path dir = fs::path(filesDir) / "models" / std::to_string(mid);
    if (keepStem.empty()) {
        fs::remove_all(dir, ec);
        return;
    }
    std::vector<fs::path> old;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().stem().string() != keepStem)
            old.push_back(entry.path());
    }
    for (const auto& p : old)
        fs::remove_all(p, ec);
}

void WebService::handleDesign(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    const std::string key = form->value("filename");
    const std::string name = ServiceReply::trimmed(form->value("name"));
    const std::string description = form->value("description");
    const std::int64_t cateId = form->integer("cate_id").value_or(0);
    // A refused form says why by its status and reason; the body stays an
    // integer.
    if (!user) {
        ServiceReply::refuse(res, 403, "0");
        return;
    }
    if (!isSafeFileKey(key) || name.empty() || !isCleanText(name, 128, false) ||
        !isCleanText(description, 4000, true)) {
        ServiceReply::refuse(res, 400, "0");
        return;
    }
    // What a design that cannot be taken as it is gets: nothing is
    // published, and what is staged stays for a retry.
    const auto refuseDesign = [&res](StagingArea::Design found) {
        if (found == StagingArea::Design::NoProject)
            ServiceReply::refuse(res, 400, "0", ServiceReply::kProjectMissing);
        else if (found == StagingArea::Design::PictureLost)
            ServiceReply::refuse(res, 410, "0", ServiceReply::kPictureMissing);
        else
            ServiceReply::refuse(res, 500, "0");
    };

    // Only what this user sent from this address may be taken.
    const std::string& address = req.remote_addr;
    std::lock_guard<std::mutex> lock(commitMutex);
    const StagingArea::Design staged = staging.design(user->id, address, key, ServiceReply::now());
    if (staged != StagingArea::Design::Whole && staged != StagingArea::Design::ProjectAlone) {
        refuseDesign(staged);
        return;
    }

    // Crash-safe order: the new files are put in place first, the row is
    // written in one transaction, and the old files go only after it is
    // committed. A crash before the commit leaves at most unused files,
    // never a row without its file.
    const auto existing = db->modelByKey(user->id, key);
    if (!existing && db->modelCount(user->id) >= kModelLimit) {
        ServiceReply::refuse(res, 409, "4");
        return;
    }
    db->begin();
    ModelRecord model;
    try {
        if (existing) {
            model = *existing;
        } else {
            model.owner = user->id;
            model.fileKey = key;
            model.name = name;
            model.date = ServiceReply::now();
            model.id = db->addModel(model);
            if (model.id <= 0) {
                db->rollback();
                ServiceReply::refuse(res, 500, "0");
                return;
            }
        }

        // A fresh file name for every upload: a client resuming an
        // interrupted download of the old file can never append the new one
        // to it. The project and its picture are taken together, or
        // neither.
        const std::string stem = PasswordHash::randomHex(8);
        const std::string folder = "models/" + std::to_string(model.id);
        const bool madeFolder = PrivateFolder::make((fs::path(filesDir) / folder).string()).empty();
        const fs::path projectFile = fs::path(filesDir) / folder / (stem + ".tvm");
        const fs::path pictureFile = fs::path(filesDir) / folder / (stem + ".png");
        const StagingArea::Design taken =
            !madeFolder ? StagingArea::Design::Failed
                        : staging.takeDesign(user->id, address, key, projectFile.string(),
                                             pictureFile.string(), ServiceReply::now());
        if (taken != StagingArea::Design::Whole && taken != StagingArea::Design::ProjectAlone) {
            db->rollback();
            refuseDesign(taken);
            return;
        }
        model.filePath = "/files/" + folder + "/" + stem + ".tvm";
        model.imagePath = taken == StagingArea::Design::Whole
                              ? "/files/" + folder + "/" + stem + ".png"
                              : std::string();
        const std::string filesPrefix = "/files/";
        if (taken == StagingArea::Design::ProjectAlone && existing &&
            existing->imagePath.compare(0, filesPrefix.size(), filesPrefix) == 0) {
            // No picture sent: the old one under the new name, as a copy, so
            // that the committed row keeps its own until the new one is in.
            const fs::path oldPicture =
                fs::path(filesDir) / existing->imagePath.substr(filesPrefix.size());
            const auto bytes = RegularFile::read(oldPicture.string(), kMaxPictureBytes);
            bool copied = false;
            try {
                copied = bytes && CheckedWrite::create(pictureFile.string(), *bytes);
            } catch (const StorageFull&) {
                // As any other failed copy: the design goes without its picture.
            }
            model.imagePath = copied ? "/files/" + folder + "/" + stem + ".png" : std::string();
        }

        model.name = name;
        model.description = description;
        model.cateId = cateId;
        model.date = existing ? std::max(ServiceReply::now(), existing->date + 1) : model.date;
        db->updateModel(model);
        if (!existing)
            db->addPoints(user->id, kPointsPerModel);
        db->commit();
        removeModelFiles(model.id, stem);
    } catch (...) {
        db->rollback();
        throw;
    }
    ServiceReply::text(res, std::to_string(model.id));
}

void WebService::handleFavourite(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    const auto mid = form->integer("mid");
    JsonObject reply;
    if (!user || !mid || !db->model(*mid)) {
        reply.add("status", "0");
    } else {
        db->setFavourite(user->id, *mid, form->integer("on").value_or(1) != 0);
        reply.add("status", "1");
    }
    ServiceReply::json(res, reply);
}

}  // namespace ZEL::Web
