#include "core/ui/dialogos_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace core {

bool DialogosQt::pergunta(const QString& titulo, const QString& texto, bool padraoSim) {
    QMessageBox caixa(QMessageBox::Question, titulo, texto, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* nao = caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    caixa.setDefaultButton(padraoSim ? sim : nao);
    caixa.setEscapeButton(nao);
    caixa.exec();
    return caixa.clickedButton() == sim;
}

void DialogosQt::aviso(const QString& titulo, const QString& texto) {
    QMessageBox::warning(QApplication::activeWindow(), titulo, texto);
}

void DialogosQt::erro(const QString& titulo, const QString& texto) {
    QMessageBox::critical(QApplication::activeWindow(), titulo, texto);
}

void DialogosQt::informacao(const QString& titulo, const QString& texto) {
    QMessageBox::information(QApplication::activeWindow(), titulo, texto);
}

std::optional<QString> DialogosQt::pedirTexto(const QString& titulo, const QString& rotulo, const QString& proposto,
                                              bool senha) {
    bool ok = false;
    const QString r = QInputDialog::getText(QApplication::activeWindow(), titulo, rotulo,
                                            senha ? QLineEdit::Password : QLineEdit::Normal, proposto, &ok);
    if (!ok)
        return std::nullopt;
    return r;
}

bool DialogosQt::ExibirDialogo(const QString& mensagem, const QString& titulo, unsigned char tipo) {
    QMessageBox caixa(tipo == 0 ? QMessageBox::Question : tipo == 1 ? QMessageBox::Critical : QMessageBox::Information,
                      titulo, mensagem, QMessageBox::NoButton, nullptr);
    QPushButton* confirmar = caixa.addButton(
        QStringLiteral("(Enter)\r\n") + ((tipo == 1 || tipo == 2) ? QStringLiteral("Sair") : QStringLiteral("Confirmar")),
        QMessageBox::AcceptRole);
    QPushButton* cancelar = nullptr;
    if (tipo == 0)
        cancelar = caixa.addButton(QStringLiteral("(Esc)\r\nCancelar"), QMessageBox::RejectRole);
    caixa.setDefaultButton(confirmar);
    caixa.exec();
    return caixa.clickedButton() == confirmar && caixa.clickedButton() != cancelar;
}

bool DialogosQt::Mensagem(const QString& Titulo, const QString& Texto, const std::vector<TMyButtons>& Botoes,
                          TMyIconeMensagemMemo Tipo) {
    QString legenda;
    QMessageBox::Icon icone = QMessageBox::Information;
    switch (Tipo) {
    case TMyIconeMensagemMemo::icInformacaomm: legenda = QStringLiteral("Informação"); break;
    case TMyIconeMensagemMemo::icDeletarmm: legenda = QStringLiteral("Exclusão"); icone = QMessageBox::Warning; break;
    case TMyIconeMensagemMemo::icQuestaomm: legenda = QStringLiteral("Pergunta"); icone = QMessageBox::Question; break;
    case TMyIconeMensagemMemo::icCuidadomm: legenda = QStringLiteral("Atenção"); icone = QMessageBox::Warning; break;
    case TMyIconeMensagemMemo::icErromm: legenda = QStringLiteral("Erro"); icone = QMessageBox::Critical; break;
    }
    QMessageBox caixa(icone, legenda, Titulo, QMessageBox::NoButton, nullptr);
    caixa.setInformativeText(Texto);
    QPushButton* sim = nullptr;
    QPushButton* ok = nullptr;
    for (TMyButtons b : Botoes) {
        if (b == TMyButtons::mbSimNaomm) {
            sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
            caixa.setEscapeButton(caixa.addButton(QStringLiteral("Esc | Não"), QMessageBox::NoRole));
        } else {
            ok = caixa.addButton(QStringLiteral("&Ok"), QMessageBox::AcceptRole);
        }
    }
    if (ok)
        caixa.setDefaultButton(ok);
    caixa.exec();
    return caixa.clickedButton() && (caixa.clickedButton() == sim || caixa.clickedButton() == ok);
}

std::optional<QString> DialogosQt::escolherArquivo(const QString& titulo, const QString& filtro, bool salvar,
                                                   const QString& inicial) {
    const QString r = salvar ? QFileDialog::getSaveFileName(QApplication::activeWindow(), titulo, inicial, filtro)
                             : QFileDialog::getOpenFileName(QApplication::activeWindow(), titulo, inicial, filtro);
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

}  // namespace core
