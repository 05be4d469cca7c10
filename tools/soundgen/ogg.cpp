// Writes clips as Ogg Vorbis. The serial number comes from the clip's name, so every build writes
// the same bytes.
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "soundgen.hpp"

namespace soundgen {

namespace {

std::uint32_t serial_for(const std::string& name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    // Clearing the top bit keeps the serial non-negative when it is cast to int.
    return h & 0x7fffffff;
}

// A stream that has failed stays failed, so the result also covers earlier writes.
bool put_page(std::ofstream& f, const ogg_page& page) {
    f.write(reinterpret_cast<const char*>(page.header), page.header_len);
    f.write(reinterpret_cast<const char*>(page.body), page.body_len);
    return static_cast<bool>(f);
}

// Shared by both overloads: encodes into a temporary file beside the target, then renames it. With
// one channel r is never read.
bool write(const std::filesystem::path& file, const std::string& name, int channels, std::size_t frames,
           const float* l, const float* r, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Nothing but vi has been set up at this point, so it is all there is to clear.
    if (vorbis_encode_init_vbr(&vi, channels, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", name.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial_for(name)));

    auto tmp = file;
    tmp += ".tmp";
    bool ok = true;
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        ok = static_cast<bool>(f);
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        // A Vorbis decoder needs these three packets first and in this order.
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        ogg_page page;
        // The headers get pages of their own, so audio starts on a fresh page.
        while (ok && ogg_stream_flush(&os, &page) != 0) ok = put_page(f, page);

        constexpr std::size_t kBlock = 4096;
        std::size_t done = 0;
        bool eos = false;
        while (ok && !eos) {
            // Once all frames are handed over n becomes 0, which tells the encoder to finish: 5000
            // frames go in as 4096, 904 and 0. An empty clip goes straight to that last step.
            const std::size_t n = std::min(kBlock, frames - done);
            if (n == 0) {
                vorbis_analysis_wrote(&vd, 0);  // end of stream
            } else {
                float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
                std::memcpy(buf[0], l + done, n * sizeof(float));
                if (channels == 2) std::memcpy(buf[1], r + done, n * sizeof(float));
                vorbis_analysis_wrote(&vd, static_cast<int>(n));
                done += n;
            }
            // One chunk may complete several blocks or none, so everything ready is drained before
            // more samples go in.
            while (vorbis_analysis_blockout(&vd, &vb) == 1) {
                vorbis_analysis(&vb, nullptr);
                vorbis_bitrate_addblock(&vb);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                    ogg_stream_packetin(&os, &packet);
                    while (ok && ogg_stream_pageout(&os, &page) != 0) {
                        ok = put_page(f, page);
                        if (ogg_page_eos(&page)) eos = true;
                    }
                }
            }
            // If the end was signalled but no page carried the end mark, whatever is left is
            // written out and the loop is ended here, since no more input will come.
            if (n == 0 && !eos) {
                while (ok && ogg_stream_flush(&os, &page) != 0) ok = put_page(f, page);
                eos = true;
            }
        }
        // Closing explicitly flushes the buffer, so a late write error still shows in f and stops
        // the rename.
        f.close();
        ok = ok && static_cast<bool>(f);
    }
    // Torn down in reverse order of setup, because the block and encoder state refer to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    std::error_code ec;
    // The target gets its name only once the data is complete, so a failed encode leaves an
    // earlier file untouched.
    if (ok) std::filesystem::rename(tmp, file, ec);
    if (!ok || ec) std::filesystem::remove(tmp, ec);
    return ok && !ec;
}

// Effects are short and mono: a higher quality costs little. Music is most of the bytes.
constexpr float kEffectQuality = 0.9f;
constexpr float kMusicQuality = 0.3f;

}  // namespace

bool write_ogg(const std::filesystem::path& file, const std::string& name, const Mono& mono) {
    return write(file, name, 1, mono.size(), mono.data(), mono.data(), kEffectQuality);
}

// Both channels must hold st.size() samples.
bool write_ogg(const std::filesystem::path& file, const std::string& name, const Stereo& st) {
    return write(file, name, 2, st.size(), st.l.data(), st.r.data(), kMusicQuality);
}

}  // namespace soundgen
