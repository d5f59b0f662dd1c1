/* What the three DOS programs share: the DOS calls (dos_calls.asm), the console and a
   buffered output stream on a DOS handle. */
#ifndef DOS_IO_H
#define DOS_IO_H

/* bcc knows no const; it stands for nothing, as in bcc's own headers. */
#ifdef __BCC__
#define const
#endif

#define console_handle 1

int dos_open(const char* name, int access);
int dos_create(const char* name);
int dos_close(int handle);
int dos_read(int handle, void* buffer, unsigned count);
int dos_write(int handle, const void* buffer, unsigned count);
int dos_write_far(int handle, unsigned segment, unsigned offset, unsigned count);
long dos_seek(int handle, long offset, int origin);
int dos_device_info(int handle);
int dos_truename(const char* name, char* full);
int dos_last_error(void);
unsigned far_byte(unsigned segment, unsigned offset);

#define open_read 0
#define open_update 2
#define seek_start 0
#define seek_end 2
#define device_bit 0x80

/* Prints to the console as DOS's text mode does: every "\n" goes out as CR LF, "\r" as it
   is. Conversions: %s, %ld, %3ld, %02ld, %02X (an unsigned int) and %%. */
void say(const char* format, ...);

/* The file's length, the read position left at the start; -1 when DOS cannot tell it. */
long file_length(int handle);

/* 1 when the file opened is a character device (CON, NUL, a printer), not a file on a disk. */
int is_device(int handle);

/* Output buffered in memory; a failed or short write of DOS is sticky. */
struct out_stream {
    int handle;
    int failed;
    unsigned count;
    unsigned char buffer[1024];
};

void stream_open(struct out_stream* stream, int handle);
/* 0, or -1 once a write to DOS has failed. */
int stream_write(struct out_stream* stream, const void* bytes, unsigned count);
int stream_flush(struct out_stream* stream);

#endif
