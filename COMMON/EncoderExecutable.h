#pragma once

// What the engine needs to know to start the encoder executable.

/// The access token the encoder expects as its first argument. It never reaches a log.
constexpr const char* kEncoderAccessToken = "hhs-zhuw-xqcfyibrgrqtmv";

/// The encoder executable's file name in the application folder.
constexpr const char* kEncoderExecutable = "acm.exe";
