/*
 * Seeds the access database with employees who share one profile and gives mail tests short ways
 * to act for them. Posting runs a draft from owner to stored message, and a screen opened
 * afterwards reads that same database. Tests therefore set rights first, post next and open
 * screens last, as a screen's rows are loaded when it opens or refreshes.
 */
#pragma once

#include "access/AccessFixture.h"
#include "mail/MailDraft.h"
#include "mail/MailOwner.h"
#include "mail/MailScreen.h"
#include "store/schema/AdminTables.h"

#include <vector>

namespace horvik::test {

// Three employees, Ann, Bob and Cay, on a profile with every Mail right but delete; messages are
// posted through the edit page as their senders would.
class MailFixture : public AccessFixture {
protected:
    void SetUp() override {
        AccessFixture::SetUp();
        m_writer = AddProfile(QStringLiteral("WRITER"), {{QStringLiteral("FVMail"), true},
                                                          {QStringLiteral("FAMail"), true},
                                                          {QStringLiteral("FEMail"), true},
                                                          {QStringLiteral("FDMail"), false}});
        m_ann = AddEmployee(QStringLiteral("ANN"), {}, QStringLiteral("WRITER"));
        m_bob = AddEmployee(QStringLiteral("BOB"), {}, QStringLiteral("WRITER"));
        m_cay = AddEmployee(QStringLiteral("CAY"), {}, QStringLiteral("WRITER"));
    }

    struct Message {
        QString from;
        QString to;
        QString subject = QStringLiteral("Hours");
        bool isPrivate = true;
        bool anonymous = false;
        QString text = QStringLiteral("Please check your hours.");
    };
    // Fills a draft field by field and sends it. A single recipient yields one link, so the front
    // of the list identifies the posted message; a refused send throws before front() is reached.
    QString Post(const Message& m) {
        MailDraft draft(*m_data, LoadMailOwner(*m_data, m.from));
        draft.SetRecipient(m.to);
        draft.SetSubject(m.subject);
        draft.SetPrivate(m.isPrivate);
        draft.SetAnonymous(m.anonymous);
        draft.SetText(m.text);
        return draft.Send().front();
    }

    // A screen opened for the employee.
    MailScreen& ScreenOf(const QString& owner) {
        // Each screen lives on the heap, so a reference handed out earlier stays valid when a
        // later call makes the vector grow.
        m_screens.push_back(std::make_unique<MailScreen>(*m_data, m_interaction));
        m_screens.back()->Open(LoadMailOwner(*m_data, owner));
        return *m_screens.back();
    }

    // The profile's rights changed in place.
    void SetProfileRights(const QString& profileId, const std::vector<std::pair<QString, bool>>& rights) {
        // Starts from the stored record, so rights not named in the list keep their values.
        Record p = Profile(profileId);
        for (const auto& [name, value] : rights) p.Set(name, Value(value));
        (void)m_data->Sp().UpdateImage(p);
    }

    // Ordered by link, which gives tests a fixed order to index into.
    std::vector<Record> SentCopies() { return m_data->Sent().Select(Query().OrderBy(Sent::Link)); }
    std::vector<QString> ErrorTexts() const {
        std::vector<QString> texts;
        for (const MessageRequest& m : m_interaction.Messages()) texts.push_back(m.text);
        return texts;
    }

    QString m_writer;
    QString m_ann;
    QString m_bob;
    QString m_cay;
    std::vector<std::unique_ptr<MailScreen>> m_screens;
};

}  // namespace horvik::test
