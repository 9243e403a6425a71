/*
 * Wraps malloc'd memory in premultiplied ARGB32 images and, while collecting is on, keeps that
 * memory when an image lets go of it, for a later image of about the same size. Each image carries
 * its PoolBuffer as cleanup info, so Qt returns the buffer when the last copy goes, on whichever
 * thread that happens. One mutex guards the state they share.
 */
#include "app/presentation/mushaf/widgets/mushaf_line_bitmap_pool.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace app {

namespace {

struct PoolBuffer {
    void* data = nullptr;
    qsizetype capacity = 0;
};

struct LineBitmapPool {
    std::mutex mutex;
    std::vector<PoolBuffer*> spare;
    qint64 spareBytes = 0;
    qint64 reused = 0;
    bool collecting = false;
};

LineBitmapPool& linePool() {
    static LineBitmapPool* pool = new LineBitmapPool;  // outlives bitmaps dropped at exit
    return *pool;
}

void releasePoolBuffer(PoolBuffer* b) {
    std::free(b->data);
    delete b;
}

// Qt's cleanup callback. It owns the buffer from here: the buffer either joins the spares under
// the lock or is freed after the lock is released.
void givePoolBufferBack(void* info) {
    auto* b = static_cast<PoolBuffer*>(info);
    LineBitmapPool& pool = linePool();
    {
        std::lock_guard lock(pool.mutex);
        if (pool.collecting) {
            pool.spare.push_back(b);
            pool.spareBytes += b->capacity;
            return;
        }
    }
    releasePoolBuffer(b);
}

}  // namespace

QImage MushafLineBitmapPool::make(QSize size, bool clear) {
    if (size.isEmpty()) return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype need = bytesPerLine * size.height();
    PoolBuffer* buffer = nullptr;
    LineBitmapPool& pool = linePool();
    {
        std::lock_guard lock(pool.mutex);
        // The smallest that fits, and not much larger: the store counts a bitmap by its size.
        auto best = pool.spare.end();
        // For a need of 600000 bytes, a spare of up to 600000 + 150000 + 65536 = 815536 is
        // accepted.
        for (auto it = pool.spare.begin(); it != pool.spare.end(); ++it)
            if ((*it)->capacity >= need && (*it)->capacity <= need + need / 4 + 65536 &&
                (best == pool.spare.end() || (*it)->capacity < (*best)->capacity))
                best = it;
        if (best != pool.spare.end()) {
            buffer = *best;
            pool.spare.erase(best);
            pool.spareBytes -= buffer->capacity;
            ++pool.reused;
        }
    }
    if (!buffer) {
        void* data = std::malloc(std::size_t(need));
        if (!data) return {};
        buffer = new PoolBuffer{data, need};
    }
    QImage image(static_cast<uchar*>(buffer->data), size.width(), size.height(), bytesPerLine,
                 QImage::Format_ARGB32_Premultiplied, &givePoolBufferBack, buffer);
    if (clear) image.fill(Qt::transparent);
    return image;
}

// Switching off affects only buffers returned from then on; spares already held stay until make()
// takes them or freeSpare() runs.
void MushafLineBitmapPool::setCollecting(bool collecting) {
    std::lock_guard lock(linePool().mutex);
    linePool().collecting = collecting;
}

void MushafLineBitmapPool::freeSpare() {
    // Swapped out under the lock and freed outside it, so other threads don't wait on the frees.
    std::vector<PoolBuffer*> spare;
    {
        std::lock_guard lock(linePool().mutex);
        spare.swap(linePool().spare);
        linePool().spareBytes = 0;
    }
    for (PoolBuffer* b : spare) releasePoolBuffer(b);
}

qint64 MushafLineBitmapPool::spareBytes() {
    std::lock_guard lock(linePool().mutex);
    return linePool().spareBytes;
}

qint64 MushafLineBitmapPool::reused() {
    std::lock_guard lock(linePool().mutex);
    return linePool().reused;
}

}  // namespace app
