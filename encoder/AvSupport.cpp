#include "AvSupport.h"

#include <cstdio>

namespace av {

std::string ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(text, sizeof(text), error);
    return text;
}

std::string UrlForPath(const std::string& path) {
    return "file:" + path;
}

static void SilentCallback(void*, int, const char*, va_list) {}

static void ErrorLineCallback(void* avcl, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) {
        return;
    }
    static int s_printPrefix = 1;
    char line[1024];
    av_log_format_line2(avcl, level, format, args, line, sizeof(line), &s_printPrefix);
    std::fputs(line, stderr);
}

void SetLibraryLog(bool quiet) {
    if (quiet) {
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback(SilentCallback);
        return;
    }
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(ErrorLineCallback);
}

int OpenInput(const std::string& path, const AVIOInterruptCB* interrupt, InputPtr& input) {
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        return AVERROR(ENOMEM);
    }
    if (interrupt != nullptr) {
        context->interrupt_callback = *interrupt;
    }
    const std::string url = UrlForPath(path);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        return result; // avformat_open_input frees the context on failure
    }
    input.reset(context);
    result = avformat_find_stream_info(context, nullptr);
    return result < 0 ? result : 0;
}

} // namespace av
