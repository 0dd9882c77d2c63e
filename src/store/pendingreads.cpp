#include "store/pendingreads.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace fv::store {

struct PendingReads::Registration::List {
    std::vector<PendingRead *> reads;
};

PendingReads::Registration &PendingReads::Registration::operator=(Registration &&other) noexcept
{
    if (this != &other) {
        leave();
        m_list = std::move(other.m_list);
        m_read = std::exchange(other.m_read, nullptr);
    }
    return *this;
}

PendingReads::Registration::~Registration()
{
    leave();
}

void PendingReads::Registration::leave()
{
    // One entry: a read may hold a second registration while it changes results.
    if (const std::shared_ptr<List> list = m_list.lock())
        if (const auto at = std::find(list->reads.begin(), list->reads.end(), m_read); at != list->reads.end())
            list->reads.erase(at);
    m_list.reset();
    m_read = nullptr;
}

PendingReads::PendingReads() : m_list(std::make_shared<Registration::List>())
{}

PendingReads::~PendingReads() = default;

PendingReads::Registration PendingReads::add(PendingRead &read)
{
    m_list->reads.push_back(&read);
    return Registration(m_list, &read);
}

void PendingReads::whileReleased(const std::function<void()> &work)
{
    // A read that ends meanwhile leaves the list: only those still in it resume.
    const std::vector<PendingRead *> released = m_list->reads;
    // Each one resumes even when another fails to; the first failure goes on.
    const auto resumeAll = [&] {
        std::exception_ptr failure;
        for (PendingRead *read : released) {
            if (std::find(m_list->reads.cbegin(), m_list->reads.cend(), read) == m_list->reads.cend())
                continue;
            try {
                read->resume();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    };
    for (PendingRead *read : released)
        read->release();
    try {
        work();
    } catch (...) {
        resumeAll();
        throw;
    }
    resumeAll();
}

} // namespace fv::store
