#include "CSkinLayer.h"

// Without a skinning library the program runs unskinned: nothing to prepare, load or release.

void CSkinLayer::Init(const std::string&) {}

void CSkinLayer::LoadSkinFile(const std::string&) {}

void CSkinLayer::SkinWindows(const std::string&) {}

void CSkinLayer::Release() {}
