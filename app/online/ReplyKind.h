#pragma once

#include <QtGlobal>

namespace ZEL {

// What a reply of the web service carries, and so how many bytes it can
// honestly bring: no reply is taken past the bound of its kind.
enum class ReplyKind {
    // The answer to a form: a sign-in, the user's or a model's information,
    // a page token, feedback, a design form, the number an upload gets, or
    // an error page. Each is a few fields of short text.
    Form,
    // The list of a user's uploads or favourites: an id and a name (at most
    // 128 characters) per model.
    List,
    // The user's picture; the service takes at most 2 MiB of it.
    Avatar,
    // A model's picture; the service takes at most 8 MiB of it.
    Picture,
    // A model's project file; the service takes at most 64 MiB of it.
    Project,
};

inline constexpr qint64 kMaxFormReplyBytes = 1LL << 20;
inline constexpr qint64 kMaxListReplyBytes = 4LL << 20;
inline constexpr qint64 kMaxAvatarBytes = 2LL << 20;
inline constexpr qint64 kMaxPictureBytes = 8LL << 20;
inline constexpr qint64 kMaxProjectBytes = 64LL << 20;

// The most bytes a reply of kind may bring (a downloaded file whole, the
// part resumed from included).
constexpr qint64 maxReplyBytes(ReplyKind kind)
{
    switch (kind) {
    case ReplyKind::Form:
        return kMaxFormReplyBytes;
    case ReplyKind::List:
        return kMaxListReplyBytes;
    case ReplyKind::Avatar:
        return kMaxAvatarBytes;
    case ReplyKind::Picture:
        return kMaxPictureBytes;
    case ReplyKind::Project:
        return kMaxProjectBytes;
    }
    return kMaxFormReplyBytes;
}

}  // namespace ZEL
