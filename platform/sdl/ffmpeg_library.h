// FFmpeg's libraries, loaded when a video or a stream first needs them
// rather than with the program: most places play neither, and mapping
// them costs the whole game memory. Every call goes through the table.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {

#define VELMORA_FFMPEG_CALLS(X)                                                                              \
    X(avutil, av_channel_layout_compare)                                                                     \
    X(avutil, av_channel_layout_copy)                                                                        \
    X(avutil, av_channel_layout_default)                                                                     \
    X(avutil, av_channel_layout_uninit)                                                                      \
    X(avutil, av_dict_free)                                                                                  \
    X(avutil, av_dict_set)                                                                                   \
    X(avutil, av_frame_alloc)                                                                                \
    X(avutil, av_frame_free)                                                                                 \
    X(avutil, av_frame_move_ref)                                                                             \
    X(avutil, av_frame_unref)                                                                                \
    X(avutil, av_free)                                                                                       \
    X(avutil, av_freep)                                                                                      \
    X(avutil, av_get_bytes_per_sample)                                                                       \
    X(avutil, av_get_packed_sample_fmt)                                                                      \
    X(avutil, av_log_set_level)                                                                              \
    X(avutil, av_malloc)                                                                                     \
    X(avutil, av_pix_fmt_desc_get)                                                                           \
    X(avutil, av_sample_fmt_is_planar)                                                                       \
    X(avutil, avutil_version)                                                                                \
    X(avcodec, av_packet_alloc)                                                                              \
    X(avcodec, av_packet_free)                                                                               \
    X(avcodec, av_packet_unref)                                                                              \
    X(avcodec, avcodec_alloc_context3)                                                                       \
    X(avcodec, avcodec_flush_buffers)                                                                        \
    X(avcodec, avcodec_free_context)                                                                         \
    X(avcodec, avcodec_open2)                                                                                \
    X(avcodec, avcodec_parameters_to_context)                                                                \
    X(avcodec, avcodec_receive_frame)                                                                        \
    X(avcodec, avcodec_send_packet)                                                                          \
    X(avcodec, avcodec_version)                                                                              \
    X(avformat, av_find_best_stream)                                                                         \
    X(avformat, av_read_frame)                                                                               \
    X(avformat, av_seek_frame)                                                                               \
    X(avformat, avformat_alloc_context)                                                                      \
    X(avformat, avformat_close_input)                                                                        \
    X(avformat, avformat_find_stream_info)                                                                   \
    X(avformat, avformat_open_input)                                                                         \
    X(avformat, avformat_seek_file)                                                                          \
    X(avformat, avformat_version)                                                                            \
    X(avformat, avio_alloc_context)                                                                          \
    X(avformat, avio_context_free)                                                                           \
    X(swresample, swr_alloc_set_opts2)                                                                       \
    X(swresample, swr_convert)                                                                               \
    X(swresample, swr_free)                                                                                  \
    X(swresample, swr_get_out_samples)                                                                       \
    X(swresample, swr_init)                                                                                  \
    X(swresample, swresample_version)                                                                        \
    X(swscale, sws_freeContext)                                                                              \
    X(swscale, sws_getCachedContext)                                                                         \
    X(swscale, sws_scale)                                                                                    \
    X(swscale, swscale_version)

// The calls, each of the type its header declares.
struct FfmpegCalls {
// Makes a member of an entry: X(avutil, av_free) becomes a pointer named av_free with the type of
// the global av_free, starting as null. The leading :: is needed because the member has the same
// name as the function; without it the name would change its meaning inside the struct. decltype
// only reads the declaration and does not use the function, so the program needs no link to the
// library for it. The library word plays no part here; only the lookup in Load needs it. A call
// with wrong arguments is still refused when compiling, as a direct one would be.
#define VELMORA_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    // The pointers stand in the order of the list and stay null until Load fills them. Ffmpeg()
    // gives out the table only when every symbol was found and all five major versions agree, so
    // whoever got a non-null result may use each member without testing it. After a failed load
    // some members may be set and others not, and Ffmpeg() then returns null, which ff() would
    // dereference; hence the check must come before the first ff(). The table is filled once,
    // while Ffmpeg() initialises its static, and is not written by Ffmpeg() afterwards, so threads
    // can read it without a lock.
    VELMORA_FFMPEG_CALLS(VELMORA_FFMPEG_MEMBER)
#undef VELMORA_FFMPEG_MEMBER
};

// The libraries of the major versions the program was built against,
// loaded at the first call (from any thread) and kept; null when they
// cannot be loaded, which a video or stream takes as a file it cannot
// decode.
const FfmpegCalls* Ffmpeg();

// The calls, for code that has checked Ffmpeg() gave them.
inline const FfmpegCalls& ff() { return *Ffmpeg(); }

}  // namespace platform
