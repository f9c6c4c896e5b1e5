#include "NoCompletionActions.h"

bool NoCompletionActions::ShutdownComputer() {
    return false;
}

bool NoCompletionActions::OpenFolder(const std::string&) {
    return false;
}
