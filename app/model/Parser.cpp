/*
 * Builds parserless-parent parsers holding the scene pointer, and lets callers flag a running read
 * to stop.
 */
#include "app/model/Parser.h"

namespace ZEL {

Parser::Parser(QObject* scene) : QObject(nullptr), scene(scene) {}

Parser::~Parser() = default;

void Parser::abort()
{
    abortRequested = true;
}

}  // namespace ZEL
