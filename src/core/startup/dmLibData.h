#pragma once
// The data module: owns the one database connection "ArvikDB", which opens while the module is
// created.

#include <QObject>
#include <QStringList>

#include <functional>

// Whether the name can only be taken for a data source's: one holding any of []{}(),;?*=!@\ would
// be read as a connection string, which could send the stored login and password to any server.
bool IsDataSourceName(const QString &name);

class TLibDM final : public QObject
{
    Q_OBJECT
public:
    // What the start-up does around the open: beforeOpen runs once the parameters are read,
    // just before the open blocks (the splash shows then); afterOpen runs after a successful
    // open.
    struct Events
    {
        std::function<void()> beforeOpen;
        std::function<void()> afterOpen;
    };

    // Opens the connection; a failed open raises DbError and leaves nothing behind.
    explicit TLibDM(const Events &events = {}, QObject *parent = nullptr);
    ~TLibDM() override;

    // The connection's settings as they were used for the open.
    QString aliasName() const { return m_aliasName; }
    QStringList params() const { return m_params; }

private:
    void ArvikDBBeforeConnect();
    void connectDatabase();
    void ArvikDBAfterConnect();
    void discard();

    QString m_aliasName = QStringLiteral("ArvikODBC");
    QStringList m_params{QStringLiteral("USER NAME=sa"), QStringLiteral("PASSWORD=")};
};

extern TLibDM *LibDM;
