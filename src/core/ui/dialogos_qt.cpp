/*
 * Answers the program's dialog requests with Qt's stock message, input and file boxes, and hands
 * two kinds of request on to the project's own dialogs. The stock boxes take the active window as
 * parent and block until the user closes them. Message texts pass through textoTela first, so that
 * carriage returns become line breaks. Requests for a value return an empty optional when the user
 * cancels.
 */
#include "core/ui/dialogos_qt.h"

#include "core/ui/dialog.h"
#include "core/ui/mensagem_memo.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace core {

bool DialogosQt::pergunta(const QString& titulo, const QString& texto, bool padraoSim, IconePergunta icone) {
    // Indexed by the integer value of IconePergunta, so the order here must follow the
    // enumerators, and a new one needs an entry.
    const QMessageBox::Icon icones[] = {QMessageBox::Question, QMessageBox::Warning, QMessageBox::Critical,
                                        QMessageBox::Information};
    QMessageBox caixa(icones[static_cast<int>(icone)], titulo, textoTela(texto), QMessageBox::NoButton,
                      QApplication::activeWindow());
    QPushButton* sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* nao = caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    caixa.setDefaultButton(padraoSim ? sim : nao);
    // Esc or closing the box counts as "Não", whichever button is the default.
    caixa.setEscapeButton(nao);
    caixa.exec();
    return caixa.clickedButton() == sim;
}

void DialogosQt::aviso(const QString& titulo, const QString& texto) {
    QMessageBox::warning(QApplication::activeWindow(), titulo, textoTela(texto));
}

void DialogosQt::erro(const QString& titulo, const QString& texto) {
    QMessageBox::critical(QApplication::activeWindow(), titulo, textoTela(texto));
}

void DialogosQt::informacao(const QString& titulo, const QString& texto) {
    QMessageBox::information(QApplication::activeWindow(), titulo, textoTela(texto));
}

std::optional<QString> DialogosQt::pedirTexto(const QString& titulo, const QString& rotulo, const QString& proposto,
                                              bool senha) {
    bool ok = false;
    const QString r = QInputDialog::getText(QApplication::activeWindow(), titulo, rotulo,
                                            senha ? QLineEdit::Password : QLineEdit::Normal, proposto, &ok);
    // The flag, not the text, marks a cancel: an empty entry that was accepted comes back as an
    // empty string, not as nullopt.
    if (!ok)
        return std::nullopt;
    return r;
}

bool DialogosQt::ExibirDialogo(const QString& mensagem, const QString& titulo, unsigned char tipo) {
    // The namespace is needed: an unqualified call would find this method again and recurse
    // without end.
    return core::ExibirDialogo(mensagem, titulo, tipo);
}

bool DialogosQt::Mensagem(const QString& Titulo, const QString& Texto, const std::vector<TMyButtons>& Botoes,
                          TMyIconeMensagemMemo Tipo) {
    return TKernel_MensagemMemo::Mensagem(Titulo, Texto, Botoes, Tipo);
}

std::optional<QString> DialogosQt::escolherArquivo(const QString& titulo, const QString& filtro, bool salvar,
                                                   const QString& inicial) {
    const QString r = salvar ? QFileDialog::getSaveFileName(QApplication::activeWindow(), titulo, inicial, filtro)
                             : QFileDialog::getOpenFileName(QApplication::activeWindow(), titulo, inicial, filtro);
    // Qt's file dialogs report a cancel as an empty path, so the empty string never reaches the
    // caller as a choice.
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

}  // namespace core
