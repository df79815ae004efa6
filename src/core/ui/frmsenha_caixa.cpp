// The cash-desk login window.
#include "core/ui/frmsenha_caixa.h"

#include "core/dialogos.h"
#include "core/senha_caixa.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace core {

Tfrmsenha_caixa::Tfrmsenha_caixa(db::Conexao& conexao, QWidget* pai) : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmsenha_caixa"));
    setWindowTitle(QStringLiteral("CAIXA"));
    auto* l = new QFormLayout(this);
    lfuncao = new QLabel;
    lfuncao->setObjectName(QStringLiteral("lfuncao"));
    l->addRow(lfuncao);
    ecaixa = new QLineEdit;
    ecaixa->setMaxLength(6);
    esenha = new QLineEdit;
    esenha->setEchoMode(QLineEdit::Password);
    l->addRow(QStringLiteral("CAIXA:"), ecaixa);
    l->addRow(QStringLiteral("SENHA:"), esenha);
    bok = new QPushButton(QStringLiteral("OK"));
    bcancelar = new QPushButton(QStringLiteral("CANCELAR"));
    l->addRow(bok, bcancelar);
    connect(bok, &QPushButton::clicked, this, &Tfrmsenha_caixa::confirmar);
    connect(esenha, &QLineEdit::returnPressed, this, &Tfrmsenha_caixa::confirmar);
    connect(ecaixa, &QLineEdit::returnPressed, esenha, qOverload<>(&QWidget::setFocus));
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmsenha_caixa::showEvent(QShowEvent* e) {
    vautenticado = false;
    ecaixa->setFocus();
    QDialog::showEvent(e);
}

void Tfrmsenha_caixa::confirmar() {
    ecaixa->setText(codigoCaixaDigitado(ecaixa->text()));
    switch (verificarCaixa(conexao_, ecaixa->text(), esenha->text())) {
    case ResultadoCaixa::Aceito:
        codigoCaixa = ecaixa->text();
        vautenticado = true;
        accept();
        return;
    case ResultadoCaixa::NaoCadastrado:
        if (dialogos().pergunta(QStringLiteral("Atenção"),
                                QStringLiteral("Caixa não cadastrado!            \rDeseja tentar outra vez?         "),
                                true, IconePergunta::Pare)) {
            ecaixa->clear();
            ecaixa->setFocus();
        } else {
            reject();
        }
        return;
    case ResultadoCaixa::CaixaGeralFechado:
        dialogos().aviso(QStringLiteral("Aviso"),
                         QStringLiteral("O Caixa Geral está fechado! Impossível acessar caixa individual!"));
        ecaixa->setFocus();
        return;
    case ResultadoCaixa::SemSenha:
        dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Este caixa não tem senha. Cadastre uma senha para ele "
                                                                 "no cadastro de caixas."));
        return;
    case ResultadoCaixa::SenhaInvalida:
        dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Senha inválida!"));
        esenha->clear();
        esenha->setFocus();
        return;
    }
}

}  // namespace core
