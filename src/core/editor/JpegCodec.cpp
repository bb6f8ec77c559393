#include "core/editor/JpegCodec.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jerror.h>
#include <jpeglib.h>

namespace JpegCodec {

namespace {

// libjpeg's own working memory (coefficient buffers of progressive pictures
// included); beyond it libjpeg fails instead of allocating more.
constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failWithMessage(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

extern "C" {

void onError(j_common_ptr cinfo)
{
    failWithMessage(cinfo);
}

// Warnings are ignored (many cameras write harmless ones), except the one
// for data that ends early: libjpeg would fill the rest with grey.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        failWithMessage(cinfo);
}

void onOutput(j_common_ptr)
{
}

} // extern "C"

// Everything a decode touches lives here, outside the frame that calls
// setjmp, so nothing in that frame is left in an unknown state by the jump.
struct DecodeState {
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    bool created = false;
    QImage image;
    QString error;

    DecodeState() = default;
    DecodeState(const DecodeState &) = delete;
    DecodeState &operator=(const DecodeState &) = delete;
    ~DecodeState()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

int scaleDenominator(qint64 width, qint64 height)
{
    int denom = 1;
    while (denom < 8 && (width / denom) * (height / denom) > kMaxDecodedPixels)
        denom *= 2;
    return denom;
}

// Adobe writes CMYK inverted; this is how readers commonly turn it to RGB.
void cmykRowToRgb32(const JSAMPLE *cmyk, QRgb *out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        const int k = cmyk[3];
        out[x] = qRgb(cmyk[0] * k / 255, cmyk[1] * k / 255, cmyk[2] * k / 255);
    }
}

// No object with a destructor may be created in this frame after setjmp:
// the jump back would skip it.
bool decodeInto(DecodeState &st, const QByteArray &bytes)
{
    st.cinfo.err = jpeg_std_error(&st.err.pub);
    st.err.pub.error_exit = onError;
    st.err.pub.emit_message = onMessage;
    st.err.pub.output_message = onOutput;
    if (setjmp(st.err.jump)) {
        st.error = QString::fromLocal8Bit(st.err.message);
        return false;
    }

    jpeg_create_decompress(&st.cinfo);
    st.created = true;
    st.cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&st.cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&st.cinfo, TRUE);

    const qint64 width = st.cinfo.image_width;
    const qint64 height = st.cinfo.image_height;
    if (width * height > kMaxSourcePixels) {
        st.error = QStringLiteral("Picture too large: %1 x %2 pixels").arg(width).arg(height);
        return false;
    }
    st.cinfo.scale_num = 1;
    st.cinfo.scale_denom = static_cast<unsigned int>(scaleDenominator(width, height));
    const bool cmyk = st.cinfo.jpeg_color_space == JCS_CMYK || st.cinfo.jpeg_color_space == JCS_YCCK;
    st.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;

    jpeg_start_decompress(&st.cinfo);
    const JDIMENSION outWidth = st.cinfo.output_width;
    st.image = QImage(int(outWidth), int(st.cinfo.output_height), cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (st.image.isNull()) {
        st.error = QStringLiteral("Not enough memory for the picture");
        return false;
    }
    // The CMYK row buffer comes from libjpeg's pool, freed with the decoder.
    JSAMPARRAY cmykRow = cmyk
        ? (*st.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&st.cinfo), JPOOL_IMAGE, outWidth * 4, 1)
        : nullptr;
    while (st.cinfo.output_scanline < st.cinfo.output_height) {
        const int y = int(st.cinfo.output_scanline);
        JSAMPROW row = cmyk ? cmykRow[0] : st.image.scanLine(y);
        if (jpeg_read_scanlines(&st.cinfo, &row, 1) != 1)
            ERREXIT(&st.cinfo, JERR_INPUT_EMPTY);
        if (cmyk)
            cmykRowToRgb32(row, reinterpret_cast<QRgb *>(st.image.scanLine(y)), outWidth);
    }
    jpeg_finish_decompress(&st.cinfo);
    return true;
}

} // namespace

QImage Decode(const QByteArray &bytes, QString *error)
{
    DecodeState st;
    if (!decodeInto(st, bytes)) {
        if (error)
            *error = st.error;
        return {};
    }
    return std::move(st.image);
}

} // namespace JpegCodec
