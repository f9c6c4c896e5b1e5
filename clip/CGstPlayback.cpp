// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CGstPlayback.h"

#include <gst/gst.h>
#include <gst/video/videooverlay.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

// GTK and GDK's X11 header last: Xlib's macros (None, Bool, Status) would clash with wx headers.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

// How long Open waits for the first picture. A broken file answers with an error well
// before; a stalled one is left paused-pending.
constexpr auto kPrerollWait = std::chrono::seconds(3);
// A seek that has not shown its picture after this long no longer holds back the next one.
constexpr auto kSeekLimit = std::chrono::seconds(2);

bool GstreamerReady() {
    // A function-local static is initialised once, also when two threads arrive together.
    static const bool s_ready = [] {
        GError* error = nullptr;
        const bool ready = gst_init_check(nullptr, nullptr, &error) != FALSE;
        if (error != nullptr) {
            g_error_free(error);
        }
        return ready;
    }();
    return s_ready;
}

/// True when the element can reach READY (for a sink: its device or server answers).
bool ReachesReady(GstElement* element) {
    const bool ready = gst_element_set_state(element, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
    gst_element_set_state(element, GST_STATE_NULL);
    return ready;
}

bool HasProperty(GstElement* element, const char* name) {
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

GstElement* MakeSilentSink() {
    // sync keeps the pace of real playback, so positions advance as they would with sound.
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (sink != nullptr) {
        g_object_set(sink, "sync", TRUE, nullptr);
    }
    return sink;
}

/// autoaudiosink falls back to a fake sink of its own when no device answers; that choice is
/// made here once, with a sink whose pace is known.
bool HasSoundOutput() {
    static const bool s_hasOutput = [] {
        GstElement* probe = gst_element_factory_make("autoaudiosink", nullptr);
        if (probe == nullptr) {
            return false;
        }
        gst_object_ref_sink(probe);
        bool real = false;
        if (gst_element_set_state(probe, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) {
            GstIterator* children = gst_bin_iterate_elements(GST_BIN(probe));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
                auto* child = static_cast<GstElement*>(g_value_get_object(&item));
                GstElementFactory* factory = gst_element_get_factory(child);
                const char* name = factory != nullptr
                                       ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))
                                       : "";
                real = real || std::string(name) != "fakesink";
                g_value_reset(&item);
            }
            g_value_unset(&item);
            gst_iterator_free(children);
        }
        gst_element_set_state(probe, GST_STATE_NULL);
        gst_object_unref(probe);
        return real;
    }();
    return s_hasOutput;
}

GstElement* MakeAudioSink() {
    return HasSoundOutput() ? gst_element_factory_make("autoaudiosink", nullptr) : MakeSilentSink();
}

/// The X video sink that works on this display: XVideo where the server has it, else plain
/// X images (a virtual frame buffer has no XVideo). Empty when neither opens.
const std::string& XVideoSinkName() {
    static const std::string s_name = [] {
        for (const char* name : {"xvimagesink", "ximagesink"}) {
            GstElement* sink = gst_element_factory_make(name, nullptr);
            if (sink == nullptr) {
                continue;
            }
            gst_object_ref_sink(sink);
            const bool works = ReachesReady(sink);
            gst_object_unref(sink);
            if (works) {
                return std::string(name);
            }
        }
        return std::string();
    }();
    return s_name;
}

/// The host's native X11 window, made native and realised if needed; 0 when it has none.
guintptr NativeWindowOf(wxWindow* host) {
    auto* widget = static_cast<GtkWidget*>(host->GetHandle());
    if (widget == nullptr) {
        return 0;
    }
    gtk_widget_realize(widget);
    GdkWindow* window = host->GTKGetDrawingWindow();
    if (window == nullptr) {
        window = gtk_widget_get_window(widget);
    }
    if (window == nullptr || !GDK_IS_X11_WINDOW(window) || !gdk_window_ensure_native(window)) {
        return 0;
    }
    // The sink draws through its own display connection: the window must exist there first.
    gdk_display_sync(gdk_window_get_display(window));
    return gdk_x11_window_get_xid(window);
}

/// convert ! scale ! caps(client size) ! X sink drawing into `window`. Scaling here rather
/// than in the sink works the same with and without XVideo; the scaler's borders keep the
/// picture's aspect ratio.
GstElement* MakeWindowSink(guintptr window, const wxSize& size, GstElement** windowSink) {
    const std::string& sinkName = XVideoSinkName();
    if (sinkName.empty()) {
        return nullptr;
    }
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* scale = gst_element_factory_make("videoscale", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* sink = gst_element_factory_make(sinkName.c_str(), nullptr);
    if (convert == nullptr || scale == nullptr || filter == nullptr || sink == nullptr) {
        for (GstElement* element : {convert, scale, filter, sink}) {
            if (element != nullptr) {
                gst_object_unref(gst_object_ref_sink(element));
            }
        }
        return nullptr;
    }
    GstCaps* caps = gst_caps_new_simple(
        "video/x-raw", "width", G_TYPE_INT, std::max(size.GetWidth(), 1), "height", G_TYPE_INT,
        std::max(size.GetHeight(), 1), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    if (HasProperty(sink, "force-aspect-ratio")) {
        g_object_set(sink, "force-aspect-ratio", TRUE, nullptr);
    }
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), window);

    GstElement* bin = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(bin), convert, scale, filter, sink, nullptr);
    if (!gst_element_link_many(convert, scale, filter, sink, nullptr)) {
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    GstPad* input = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", input));
    gst_object_unref(input);
    *windowSink = GST_ELEMENT(gst_object_ref(sink));
    return bin;
}

} // namespace

struct CGstPlayback::BusWatch {
    static GstBusSyncReply OnMessage(GstBus* /*bus*/, GstMessage* message, gpointer data) {
        auto* self = static_cast<CGstPlayback*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            std::lock_guard<std::mutex> lock(self->m_busMutex);
            self->m_failed = true;
            self->m_busChanged.notify_all();
            break;
        }
        case GST_MESSAGE_ASYNC_DONE:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(self->m_pipeline)) {
                std::lock_guard<std::mutex> lock(self->m_busMutex);
                self->m_prerolled = true;
                // The picture at the sought place is shown: the seek has ended.
                self->m_seekUnderWay = false;
                if (!self->m_seekWaiting) {
                    self->m_seeking = false;
                }
                self->m_busChanged.notify_all();
            }
            break;
        default:
            break;
        }
        // Nobody pops this bus: every message is handled here and dropped.
        return GST_BUS_DROP;
    }
};

CGstPlayback::~CGstPlayback() {
    Release();
}

bool CGstPlayback::Open(const std::string& path, wxWindow* host) {
    m_failed = true;
    if (!GstreamerReady()) {
        return false;
    }
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (uri == nullptr) {
        g_clear_error(&error);
        return false;
    }
    m_pipeline = gst_element_factory_make("playbin", nullptr);
    if (m_pipeline == nullptr) {
        g_free(uri);
        return false;
    }
    gst_object_ref_sink(m_pipeline);
    g_object_set(m_pipeline, "uri", uri, nullptr);
    g_free(uri);

    GstElement* videoSink = nullptr;
    const guintptr window = host != nullptr ? NativeWindowOf(host) : 0;
    if (window != 0) {
        GstElement* windowSink = nullptr;
        videoSink = MakeWindowSink(window, host->GetClientSize(), &windowSink);
        if (windowSink != nullptr) {
            m_windowSink.reset(windowSink, [](GstElement* sink) { gst_object_unref(sink); });
        }
    }
    if (videoSink != nullptr) {
        m_host = host;
        host->Bind(wxEVT_DESTROY, &CGstPlayback::OnHostDestroy, this);
        host->Bind(wxEVT_PAINT, &CGstPlayback::OnHostPaint, this);
    } else {
        videoSink = MakeSilentSink(); // no picture, but the same pace
    }
    if (videoSink != nullptr) {
        g_object_set(m_pipeline, "video-sink", videoSink, nullptr);
    }
    if (GstElement* audioSink = MakeAudioSink()) {
        g_object_set(m_pipeline, "audio-sink", audioSink, nullptr);
    }

    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &BusWatch::OnMessage, this, nullptr);
    gst_object_unref(bus);

    m_failed = false;
    const GstStateChangeReturn change = gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_FAILURE) {
        m_failed = true;
    } else if (change == GST_STATE_CHANGE_ASYNC) {
        std::unique_lock<std::mutex> lock(m_busMutex);
        m_busChanged.wait_for(lock, kPrerollWait, [this] { return m_prerolled || m_failed; });
    }
    return Usable();
}

bool CGstPlayback::Seek(double seconds) {
    if (!Usable() || !std::isfinite(seconds) || seconds < 0) {
        return false;
    }
    const auto position = static_cast<long long>(seconds * GST_SECOND);
    m_seekTarget = position;
    m_seeking = true;
    {
        std::lock_guard<std::mutex> lock(m_busMutex);
        if (m_seekUnderWay && std::chrono::steady_clock::now() - m_seekStarted < kSeekLimit) {
            // A drag asks faster than the pipeline shows pictures: only the latest place is
            // sought next, once the picture of the seek under way is shown.
            m_seekWaiting = true;
            m_waitingTarget = position;
            return true;
        }
    }
    return StartSeek(position);
}

bool CGstPlayback::StartSeek(long long position) {
    {
        std::lock_guard<std::mutex> lock(m_busMutex);
        m_seekUnderWay = true;
        m_seekStarted = std::chrono::steady_clock::now();
        m_seekWaiting = false;
    }
    // Returns once the flush is done; the picture at the new place comes later, on the
    // pipeline's threads.
    const bool sought = gst_element_seek_simple(
        m_pipeline, GST_FORMAT_TIME,
        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), position);
    if (!sought) {
        std::lock_guard<std::mutex> lock(m_busMutex);
        m_seekUnderWay = false;
        m_seeking = m_seekWaiting;
    }
    return sought && Usable();
}

bool CGstPlayback::ContinueSeek() {
    long long target = 0;
    {
        std::lock_guard<std::mutex> lock(m_busMutex);
        if (m_seekUnderWay && std::chrono::steady_clock::now() - m_seekStarted >= kSeekLimit) {
            m_seekUnderWay = false; // a stalled seek: its picture is not waited for any longer
        }
        if (!m_seekUnderWay && !m_seekWaiting) {
            m_seeking = false;
        }
        if (m_seekUnderWay || !m_seekWaiting) {
            return m_seeking;
        }
        target = m_waitingTarget;
    }
    if (!Usable()) {
        std::lock_guard<std::mutex> lock(m_busMutex);
        m_seekWaiting = false;
        m_seeking = false;
        return false;
    }
    StartSeek(target);
    return m_seeking;
}

bool CGstPlayback::Run() {
    return Usable() &&
           gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool CGstPlayback::GetPosition(double* seconds) const {
    if (!Usable()) {
        return false;
    }
    gint64 position = 0;
    if (m_seeking) {
        position = m_seekTarget;
    } else if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position) ||
               position < 0) {
        return false;
    }
    *seconds = static_cast<double>(position) / GST_SECOND;
    return true;
}

void CGstPlayback::OnHostDestroy(wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() != m_host.get()) {
        return;
    }
    // The picture's window goes away: stop drawing into it. Later calls fail until Close.
    m_failed = true;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    m_windowSink.reset();
    m_host = nullptr;
}

void CGstPlayback::OnHostPaint(wxPaintEvent& event) {
    event.Skip(); // the host paints its own picture first ...
    wxWindow* host = m_host.get();
    if (host == nullptr || !m_windowSink) {
        return;
    }
    // ... and once the toolkit has put that on the screen, the sink draws its last picture
    // over it again. The call is dropped with the host, and does nothing once the sink is gone.
    std::weak_ptr<GstElement> sink = m_windowSink;
    host->CallAfter([sink] {
        if (std::shared_ptr<GstElement> alive = sink.lock()) {
            gst_video_overlay_expose(GST_VIDEO_OVERLAY(alive.get()));
        }
    });
}

void CGstPlayback::Release() {
    if (m_pipeline != nullptr) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(m_pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
    m_windowSink.reset();
    m_failed = true;
    if (wxWindow* host = m_host.get()) {
        host->Unbind(wxEVT_DESTROY, &CGstPlayback::OnHostDestroy, this);
        host->Unbind(wxEVT_PAINT, &CGstPlayback::OnHostPaint, this);
        // The sink leaves its last picture behind; the host paints its own again.
        host->Refresh();
        m_host = nullptr;
    }
}
