/*
 * Turns interleaved float samples into an Ogg Vorbis stream in memory, and separately writes
 * finished bytes to disk. Samples go through the Vorbis analysis in blocks, the blocks become
 * packets, and the packets are gathered into Ogg pages that are appended to the caller's vector.
 * The header packets have to go in first, and the analysis has to be told where the input ends
 * before the last page can come out.
 */
#include "tools/soundgen/IxoGenOgg.h"

#include "tools/common/qeToolFile.h"

#include <cstdio>
#include <vorbis/vorbisenc.h>

namespace IxoGenOgg {

namespace {

// The page only points into the stream's own buffers, which later calls on the stream reuse, so
// its bytes are copied straight away.
void append(std::vector<unsigned char>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

bool encode(const IxoGenDsp::Samples& samples, int channels, float quality, const std::string& title,
            std::vector<unsigned char>& out, std::string& error)
{
    // Testing the channel count first also keeps the remainder from dividing by zero.
    if (channels < 1 || channels > 2 || samples.size() % size_t(channels) != 0) {
        error = "bad channel layout";
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, IxoGenDsp::kRate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refused its settings";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_comment_add_tag(&comment, "ARTIST", "PlomirVekt");
    vorbis_dsp_state dsp;
    vorbis_block     block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The mask clears the top bit, so the hash fits a non-negative int.
    ogg_stream_init(&stream, int(IxoGenDsp::hashName(title.c_str()) & 0x7fffffff));

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    out.clear();
    // Flushing forces the headers out even on a part-filled page, because Vorbis audio has to
    // begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(out, page);

    const size_t frames = samples.size() / size_t(channels);
    const size_t kBlock = 4096;
    bool         done   = false;
    // With 10000 frames the passes take 4096, 4096, 1808 and then 0; the empty pass marks the end
    // and drains what is left. Empty input goes straight to that pass.
    for (size_t at = 0; !done;) {
        size_t count = std::min(kBlock, frames - at);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(count));
            at += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0); // the end of the stream
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(out, page);
                    if (ogg_page_eos(&page))
                        done = true;
                }
            }
        }
        if (count == 0)
            done = true;
    }
    // Freed in reverse order of set-up, since the block refers to the analysis state and that
    // state to the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error)
{
    return qeToolFile::write(path, bytes.data(), bytes.size(), error);
}

} // namespace IxoGenOgg
