#pragma once
// The data module: owns the one database connection "ArvikDB", which opens while the
// module is created, behind the splash.

#include <QObject>
#include <QPointer>
#include <QStringList>

class TFlash;

class TLibDM final : public QObject
{
    Q_OBJECT
public:
    // Opens the connection; a failed open raises DbError and leaves nothing behind.
    explicit TLibDM(QObject *parent = nullptr);
    ~TLibDM() override;

    // The connection's settings as they were used for the open.
    QString aliasName() const { return m_aliasName; }
    QStringList params() const { return m_params; }

    void ArvikDBBeforeConnect();
    void ArvikDBAfterConnect();

private:
    void connectDatabase();
    void discard();

    QString m_aliasName = QStringLiteral("ArvikODBC");
    QStringList m_params{QStringLiteral("USER NAME=sa"), QStringLiteral("PASSWORD=")};
};

extern TLibDM *LibDM;
// The splash while it exists.
extern QPointer<TFlash> FlashForm;
