/*
 * A capture PCM for tests that can be unplugged: an ALSA external (ioplug) plugin that gives the
 * frames of a raw file (16-bit little-endian, `channels` interleaved) as fast as they are read,
 * then no more frames, as a device would whose source fell silent, and that is gone once its
 * file has been removed: the hardware pointer fails and the PCM refuses to be prepared again
 * with -ENODEV, as a USB sound card that was pulled out does.
 *
 * With `overrun_at N` its hardware pointer reports one overrun once N frames have been read
 * (no frame is lost by it). Frames come only once a file of the same name with ".go" added
 * exists, so that a test can let them come when it is ready for them; once every frame has
 * been read, the PCM makes a file of the same name with ".drained" added.
 *
 *   pcm_type.warblex_unpluggable { lib "<path of this library>" }
 *   pcm.mic { type warblex_unpluggable file "<raw file>" channels 1 overrun_at 4096 }
 */
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

typedef struct {
    snd_pcm_ioplug_t io;
    char* path;
    char* goPath;
    int fd;
    int wake;            /* eventfd: readable while frames are ready */
    uint64_t fileFrames; /* frames the file holds */
    uint64_t delivered;  /* frames handed out so far */
    long overrunAt;      /* frames after which one overrun is reported; -1: none */
} Unpluggable;

static int Present(const Unpluggable* pcm) {
    return access(pcm->path, F_OK) == 0;
}

static uint64_t FrameBytes(const snd_pcm_ioplug_t* io) {
    return 2u * io->channels;
}

static int Start(snd_pcm_ioplug_t* io) {
    (void)io;
    return 0;
}

static int Stop(snd_pcm_ioplug_t* io) {
    (void)io;
    return 0;
}

static int Prepare(snd_pcm_ioplug_t* io) {
    return Present(io->private_data) ? 0 : -ENODEV;
}

static snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
    Unpluggable* pcm = io->private_data;
    if (!Present(pcm))
        return -ENODEV;
    if (pcm->overrunAt >= 0 && pcm->delivered >= (uint64_t)pcm->overrunAt) {
        pcm->overrunAt = -1;
        return -EPIPE;
    }
    uint64_t left = access(pcm->goPath, F_OK) == 0 ? pcm->fileFrames - pcm->delivered : 0;
    uint64_t ready = left < io->period_size ? left : io->period_size;
    if (ready == 0) {
        uint64_t value = 0;
        /* Nothing more to read: the PCM is no longer ready for poll. */
        if (read(pcm->wake, &value, sizeof value) < 0 && errno != EAGAIN)
            return -EIO;
    }
    return (snd_pcm_sframes_t)((io->appl_ptr + ready) % io->buffer_size);
}

static snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                  snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    Unpluggable* pcm = io->private_data;
    if (!Present(pcm))
        return -ENODEV;
    char* data = (char*)areas[0].addr + (areas[0].first + areas[0].step * offset) / 8;
    size_t wanted = (size_t)(size * FrameBytes(io));
    size_t done = 0;
    while (done < wanted) {
        ssize_t n = read(pcm->fd, data + done, wanted - done);
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    memset(data + done, 0, wanted - done);
    pcm->delivered += size;
    if (pcm->delivered >= pcm->fileFrames) {
        char drained[4096];
        snprintf(drained, sizeof drained, "%s.drained", pcm->path);
        int marker = open(drained, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (marker >= 0)
            close(marker);
    }
    return (snd_pcm_sframes_t)size;
}

static int Close(snd_pcm_ioplug_t* io) {
    Unpluggable* pcm = io->private_data;
    close(pcm->fd);
    close(pcm->wake);
    free(pcm->path);
    free(pcm->goPath);
    free(pcm);
    return 0;
}

static const snd_pcm_ioplug_callback_t kCallbacks = {
    .start = Start,
    .stop = Stop,
    .pointer = Pointer,
    .transfer = Transfer,
    .close = Close,
    .prepare = Prepare,
};

static int SetConstraints(snd_pcm_ioplug_t* io, unsigned channels) {
    static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int formats[] = {SND_PCM_FORMAT_S16_LE};
    int err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access);
    if (err == 0)
        err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
    if (err == 0)
        err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, channels, channels);
    if (err == 0)
        err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 44100, 44100);
    if (err == 0)
        err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 256, 1 << 16);
    if (err == 0)
        err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    return err;
}

SND_PCM_PLUGIN_DEFINE_FUNC(warblex_unpluggable) {
    (void)root;
    const char* path = NULL;
    long channels = 1;
    long overrunAt = -1;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id = NULL;
        if (snd_config_get_id(entry, &id) < 0)
            continue;
        if (strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 || strcmp(id, "hint") == 0)
            continue;
        if (strcmp(id, "file") == 0 && snd_config_get_string(entry, &path) == 0)
            continue;
        if (strcmp(id, "channels") == 0 && snd_config_get_integer(entry, &channels) == 0)
            continue;
        if (strcmp(id, "overrun_at") == 0 && snd_config_get_integer(entry, &overrunAt) == 0)
            continue;
        return -EINVAL;
    }
    if (path == NULL || channels < 1 || stream != SND_PCM_STREAM_CAPTURE)
        return -EINVAL;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -ENODEV;
    struct stat info;
    Unpluggable* pcm = calloc(1, sizeof *pcm);
    if (pcm == NULL || fstat(fd, &info) != 0) {
        close(fd);
        free(pcm);
        return -ENOMEM;
    }
    pcm->path = strdup(path);
    pcm->goPath = malloc(strlen(path) + 4);
    if (pcm->path == NULL || pcm->goPath == NULL) {
        close(fd);
        free(pcm->path);
        free(pcm->goPath);
        free(pcm);
        return -ENOMEM;
    }
    strcat(strcpy(pcm->goPath, path), ".go");
    pcm->fd = fd;
    pcm->wake = eventfd(1, EFD_NONBLOCK | EFD_CLOEXEC);
    pcm->fileFrames = (uint64_t)info.st_size / (2u * (uint64_t)channels);
    pcm->overrunAt = overrunAt;
    pcm->io.version = SND_PCM_IOPLUG_VERSION;
    pcm->io.name = "warblex unpluggable test PCM";
    pcm->io.callback = &kCallbacks;
    pcm->io.private_data = pcm;
    pcm->io.poll_fd = pcm->wake;
    pcm->io.poll_events = POLLIN;
    int err = snd_pcm_ioplug_create(&pcm->io, name, stream, mode);
    if (err < 0) {
        close(fd);
        close(pcm->wake);
        free(pcm->path);
        free(pcm->goPath);
        free(pcm);
        return err;
    }
    err = SetConstraints(&pcm->io, (unsigned)channels);
    if (err < 0) {
        snd_pcm_ioplug_delete(&pcm->io);
        return err;
    }
    *pcmp = pcm->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(warblex_unpluggable);
