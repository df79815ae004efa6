// Tfrmcliente_inicio, "Incluir novo CLIENTE": the person kind and the CPF or
// CNPJ asked before a new client is created.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace cadastros {

class Tfrmcliente_inicio : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcliente_inicio(QWidget* pai = nullptr);

    QComboBox* cbpessoa;
    QLabel* ldocumento;
    QLineEdit* edocumento;

    // Read by the client screen once the dialog closes.
    bool vinicio_aceito = false;
    QString vinicio_pessoa = QStringLiteral("FÍSICA");
    QString vinicio_documento;
    // The client that already has the document, when the user chose to go to it.
    QString codigoExistente;

    // Enter in the document edit.
    void confirmar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace cadastros
