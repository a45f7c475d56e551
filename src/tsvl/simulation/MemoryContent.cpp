/*
 * Holds a memory's bits sparsely: a page is stored at the first write into it, and bits without a
 * stored page come from the power-on state. Reads and writes cut their range at page borders and
 * handle it piece by piece. Power-on drops the stored pages, which brings back the initial content
 * without copying it.
 */
#include "tsvl/simulation/MemoryContent.h"

#include <algorithm>

namespace tsvl::sim {

namespace {

constexpr size_t PAGE_BITS = size_t{1} << 15;

/// The part of a range that lies in one page.
struct Piece {
    size_t page; ///< The page's first bit.
    size_t inPage;
    size_t inRange;
    size_t size;
};

// For start 32760 and size 20, the first piece has 8 bits at 32760 in page 0, and the second has
// 12 bits at 0 in page 32768, with `inRange` 8. A size of 0 visits nothing.
void forEachPiece(size_t start, size_t size, const auto& visit) {
    for (size_t done = 0; done < size;) {
        const size_t inPage = (start + done) % PAGE_BITS;
        const Piece piece{start + done - inPage, inPage, done, std::min(size - done, PAGE_BITS - inPage)};
        visit(piece);
        done += piece.size;
    }
}

} // namespace

void MemoryContent::powerOn() {
    m_powerOnState = m_memory.findPowerOnState();
    m_pages.clear();
}

void MemoryContent::read(size_t start, size_t size, BitVectorState& state, size_t offset) const {
    forEachPiece(start, size, [&](const Piece& piece) {
        if (const auto page = m_pages.find(piece.page); page != m_pages.end())
            state.copyRange(offset + piece.inRange, page->second, piece.inPage, piece.size);
        else
            readPowerOnState(start + piece.inRange, piece.size, state, offset + piece.inRange);
    });
}

void MemoryContent::write(size_t start, size_t size, const BitVectorState& state, size_t offset) {
    forEachPiece(start, size, [&](const Piece& piece) {
        storePage(piece.page).copyRange(piece.inPage, state, offset + piece.inRange, piece.size);
    });
}

// Where there is a power-on state, each page must be stored first, or the unwritten ones would
// still show that state. Without one they already read as undefined. The value plane stays as it
// is.
void MemoryContent::invalidate() {
    if (m_powerOnState)
        forEachPiece(0, m_memory.getSize(), [this](const Piece& piece) { storePage(piece.page); });
    for (auto& [firstBit, page] : m_pages)
        page.setRange(DefaultConfig::DEFINED, 0, page.size(), false);
}

BitVectorState MemoryContent::copy() const {
    BitVectorState content(m_memory.getSize());
    read(0, content.size(), content, 0);
    return content;
}

void MemoryContent::readPowerOnState(size_t start, size_t size, BitVectorState& state, size_t offset) const {
    if (m_powerOnState)
        state.copyRange(offset, *m_powerOnState, start, size);
    else
        for (const auto plane : {DefaultConfig::VALUE, DefaultConfig::DEFINED})
            state.setRange(plane, offset, size, false);
}

BitVectorState& MemoryContent::storePage(size_t firstBit) {
    const auto [entry, isNew] = m_pages.try_emplace(firstBit);
    BitVectorState& page = entry->second;
    if (isNew) {
        // The last page ends with the memory: of 40000 bits, the page at 32768 gets 7232.
        page.resize(std::min(PAGE_BITS, m_memory.getSize() - firstBit));
        // A write may cover just a part of the page, so the rest must hold the power-on content.
        readPowerOnState(firstBit, page.size(), page, 0);
    }
    return page;
}

} // namespace tsvl::sim
