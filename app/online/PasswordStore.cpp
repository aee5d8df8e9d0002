/*
 * Defines the virtual destructor, so stores can be deleted through a PasswordStore pointer.
 */
#include "app/online/PasswordStore.h"

namespace ZEL {

PasswordStore::~PasswordStore() = default;

}  // namespace ZEL
