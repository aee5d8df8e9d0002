// A library that holds its own copy of the message sink, as a plug-in does
// (hidden symbols, static libraries kept inside), and speaks through it.

#include "common/messages/MessageSink.h"

// Shows one message and asks one question; returns the answer.
extern "C" __attribute__((visibility("default"))) bool tarvoRelayPluginSpeak()
{
    ZEL::MessageSink::inform(QStringLiteral("Save Mesh"), QStringLiteral("Saved by a plug-in."));
    return ZEL::MessageSink::ask(QStringLiteral("New Project"), QStringLiteral("Start anew?"));
}
