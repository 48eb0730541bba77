/* Turns a binary PPM (colour) or PGM (grey) picture into a JPEG of quality 92; the
 * sample product's pictures are drawn in Python, which has no JPEG encoder of its own. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

/* Skips blanks and '#' comments (each comment runs to its line end), then reads the number; the
   first character after the digits is consumed too, so after the third header number the file sits
   on the first pixel byte. Example: "# a\n 640 480" gives 640, then 480. */
static int ReadNumber(FILE* in)
{
    int c = fgetc(in);
    while (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#') {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = fgetc(in);
        c = fgetc(in);
    }
    int value = 0, digits = 0;
    /* At most six digits are taken, so the value stays below 1,000,000 and cannot overflow an int. */
    while (c >= '0' && c <= '9' && digits < 6) {
        value = value * 10 + (c - '0');
        ++digits;
        c = fgetc(in);
    }
    /* -1 when no digit came; main then rejects it as a size of zero or less or as a maxval other
       than 255. */
    return digits ? value : -1;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: sample_jpeg INPUT.ppm|INPUT.pgm OUTPUT.jpg\n");
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (!in) {
        perror(argv[1]);
        return 1;
    }
    char magic[2];
    int channels = 0;
    /* P6 gives three channels and P5 one; any other magic leaves 0, and the header numbers are
       still read before main rejects the file. */
    if (fread(magic, 1, 2, in) == 2 && magic[0] == 'P')
        channels = magic[1] == '6' ? 3 : magic[1] == '5' ? 1 : 0;
    int width = ReadNumber(in), height = ReadNumber(in), maxval = ReadNumber(in);
    /* maxval must be exactly 255 because each sample is handed to libjpeg as one byte. */
    if (!channels || width <= 0 || height <= 0 || maxval != 255) {
        fprintf(stderr, "%s: not an 8-bit binary PPM or PGM\n", argv[1]);
        fclose(in);
        return 1;
    }
    /* Bytes per row, e.g. 640 colour pixels give 1920. */
    size_t rowBytes = (size_t)width * channels;
    unsigned char* pixels = malloc(rowBytes * height);
    /* fread counts whole rows, so fewer than height rows means the file ended early. */
    if (!pixels || fread(pixels, rowBytes, height, in) != (size_t)height) {
        fprintf(stderr, "%s: cut short\n", argv[1]);
        free(pixels);
        fclose(in);
        return 1;
    }
    fclose(in);

    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        perror(argv[2]);
        free(pixels);
        return 1;
    }
    struct jpeg_compress_struct cinfo;
    struct jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = channels;
    /* The colour space is set before jpeg_set_defaults, which chooses its defaults from it. */
    cinfo.in_color_space = channels == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 92, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    /* jpeg_write_scanlines advances next_scanline, so each pass hands over the next row. */
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels + cinfo.next_scanline * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    free(pixels);
    /* fclose flushes buffered output, so a failed write can first show up here. */
    if (fclose(out) != 0) {
        perror(argv[2]);
        return 1;
    }
    return 0;
}
