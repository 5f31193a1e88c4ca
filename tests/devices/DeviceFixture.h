#pragma once

#include "store/MemTable.h"

#include <vector>

#include "timeclock/PunchFixture.h"

namespace horvik::test {

// The punch fixture with an in-memory copy of Per that the write path keeps in step, as the devices read
// their employees from it, and the texts of the messages shown.
class DeviceFixture : public PunchFixture {
protected:
    void SetUp() override { PunchFixture::SetUp(); }
    void TearDown() override { m_data->Per().ownCopy = nullptr; }

    // Loads the copy; the employees added after are kept in step by the write path.
    void LoadEmployees() {
        m_per.AttachCopy(m_data->Per());
        m_data->Per().ownCopy = &m_per;
        (void)m_per.LoadCopy();
    }
    [[nodiscard]] std::vector<QString> Texts() const {
        std::vector<QString> t;
        for (const MessageRequest& m : m_ui.Messages()) t.push_back(m.text);
        return t;
    }

    MemTable m_per{QStringLiteral("PerMem")};
};

}  // namespace horvik::test
