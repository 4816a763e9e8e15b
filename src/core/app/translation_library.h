#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The translation tables: every user-visible text is written as a Chinese phrase that is the key into the table
// of the active language ("zh" or "en", loaded once from the resource files). Main thread only.
class TranslationLibrary : public QObject {
    Q_OBJECT
public:
    static constexpr char fallbackLanguage[] = "en";

    static TranslationLibrary *instance();

    // The table of a language code, or nullptr when there is none (only "en" and "zh" have tables).
    static const QHash<QString, QString> *table(const QString &code);

    // The active language code; empty until start-up chooses one.
    QString activeLanguage() const { return m_activeLanguage; }
    // Any code is accepted; one without a table shows English texts.
    void setActiveLanguage(const QString &code);

    // Active table, then the English table, then the key itself.
    QString translate(const QString &key) const;

signals:
    void languageChanged(const QString &code);

private:
    explicit TranslationLibrary(QObject *parent = nullptr) : QObject(parent) {}
    QString m_activeLanguage;
};

namespace Translate {

// The display text of a key in the active language.
QString text(const QString &key);
// The display text with every "@name" replaced by its value; a placeholder without a value stays as written.
QString text(const QString &key, const QVariantMap &parameters);

} // namespace Translate
