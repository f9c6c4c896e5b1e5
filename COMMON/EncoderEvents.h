#pragma once

// Events of one encoder run, delivered by the process runner to its owner.

constexpr int ENCODER_EVENT_STOP = 996;  // Stop was asked and the quit key written; value 0
constexpr int ENCODER_EVENT_START = 997; // the child was created; value: its process id
constexpr int ENCODER_EVENT_LINE =
    998;                               // one output line; value: a heap std::string the owner frees
constexpr int ENCODER_EVENT_END = 999; // output ended (value 0) or start failed (value: errno)

/// The access token the encoder expects as its first argument. It never reaches a log.
constexpr const char* kEncoderAccessToken = "hhs-zhuw-xqcfyibrgrqtmv";

/// The encoder executable's file name in the application folder.
constexpr const char* kEncoderExecutable = "acm.exe";
