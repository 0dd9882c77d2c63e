#pragma once

#include <functional>
#include <memory>

namespace fv::store {

// Something that keeps a statement of the connection stepping between events,
// such as a grid reading its result as it scrolls.
class PendingRead {
public:
    // Finishes its statements; what was read so far stays.
    virtual void release() = 0;
    // Takes the result up again where it was.
    virtual void resume() = 0;

protected:
    ~PendingRead() = default;
};

// The pending reads of one connection. Work that needs the connection without
// readers (VACUUM, dropping a table a search reads) has them let go first and
// take their results up again after.
class PendingReads {
public:
    // Registered while it lives; safe to outlive the connection.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration &&other) noexcept = default;
        Registration &operator=(Registration &&other) noexcept;
        ~Registration();

    private:
        friend class PendingReads;
        struct List;
        Registration(std::weak_ptr<List> list, PendingRead *read) : m_list(std::move(list)), m_read(read) {}
        void leave();

        std::weak_ptr<List> m_list;
        PendingRead *m_read = nullptr;
    };

    PendingReads();
    ~PendingReads();
    PendingReads(const PendingReads &) = delete;
    PendingReads &operator=(const PendingReads &) = delete;

    [[nodiscard]] Registration add(PendingRead &read);
    // Runs `work` with every pending read released; they resume after it,
    // also when it throws.
    void whileReleased(const std::function<void()> &work);

private:
    std::shared_ptr<Registration::List> m_list;
};

} // namespace fv::store
