#pragma once

#include <QComboBox>
#include <QVariant>

namespace fv::lookups {
class LookupModel;
}

namespace fv::widgets {

// A lookup field: each row shows as "code - description" and the value is
// the code. Typing completes on any part of the shown text; a code or a
// description typed and left chooses its row.
// `codeChosen` fires when the user picks (or types and leaves) another
// code, never for `setCode`.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(lookups::LookupModel *model, QWidget *parent = nullptr);

    QVariant code() const; // null when nothing is chosen
    void setCode(const QVariant &code);

Q_SIGNALS:
    void codeChosen(const QVariant &code);

private:
    void choose(int row);
    int rowOfTyped(const QString &typed) const; // -1 when nothing fits

    lookups::LookupModel *m_model;
    QVariant m_code; // the value shown, as set or last chosen
    bool m_setting = false;
};

} // namespace fv::widgets
