/*
 * Takes the payment of the marked instalments in one dialog, from the opening sums to the posting
 * and the receipt. The amounts live as text in the fields, and the recalcular methods bring total,
 * sum and remainder back in step when an edited field is left. gravar() freezes the fields into a
 * PagamentoParcelas, checks it, asks its questions and only then posts. What was posted stays in
 * gravado_ and resultado_ for the receipt. The interest field also depends on eventFilter(), which
 * notes its value on entry so that recalcularJuros() can tell a real change from a mere visit.
 */
#include "financeiro/ui/recebimento.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/formatos.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "financeiro/credito_banco.h"
#include "financeiro/ui/cartao.h"
#include "financeiro/ui/recebimento_recibo.h"
#include "financeiro/ui/venda_troco.h"
#include "platform/mascara.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace financeiro {

using core::Moeda;

namespace {

const QString kMascara = QStringLiteral("###,###,##0.00");
const QLocale& brasil() {
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

QLineEdit* campo(QWidget* pai, const char* nome, bool somenteLeitura = false) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    core::campoNumerico(e);
    e->setReadOnly(somenteLeitura);
    // A read-only field takes no focus, so Tab and the Enter key's focusNextChild() pass over it.
    if (somenteLeitura)
        e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(120);
    return e;
}

}  // namespace

// Runs the bank form modally and turns its answer into a credit. Nothing is returned both when the
// form gives no result and when the credit is refused with a core::Erro, whose text has then been
// shown, so the caller only has to stop.
std::optional<caixa::LancamentoBanco> lancamentoBancarioDoRecebimento(QWidget* pai, const Conexoes& c, Moeda valor,
                                                                      const QDate& data, const QString& historico) {
    TfrmContasreceber_banco conta(TfrmContasreceber_banco::Modo::Receber, data, QString(), historico, pai);
    conta.exec();
    if (!conta.resultado())
        return std::nullopt;
    try {
        return creditoDoRecebimento(c.Conexao, c.econexao2, *conta.resultado(), valor);
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return std::nullopt;
    }
}

Tfrmcontasreceber_pgto::Tfrmcontasreceber_pgto(AberturaPagamento abertura, QWidget* pai)
    : QDialog(pai), ab_(std::move(abertura)) {
    setObjectName(QStringLiteral("frmcontasreceber_pgto"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Recebimento"));
    // Reads from ab_, since the parameter was moved into it and must not be used any more.
    cfg_ = lerConfiguracaoRecebimento(ab_.conexoes.Conexao, ab_.btnRec);

    edata = new QLineEdit(this);
    edata->setObjectName(QStringLiteral("edata"));
    core::campoData(edata);
    rliquido = campo(this, "rliquido", true);
    rdesconto1 = campo(this, "rdesconto1");
    rdesconto2 = campo(this, "rdesconto2");
    rdias = campo(this, "rdias");
    rjuros = campo(this, "rjuros");
    rtotal = campo(this, "rtotal", true);
    rcaixa = new QRadioButton(QStringLiteral("Caixa"), this);
    rcaixa->setObjectName(QStringLiteral("rcaixa"));
    rbanco = new QRadioButton(QStringLiteral("Banco"), this);
    rbanco->setObjectName(QStringLiteral("rbanco"));
    // Checked before toggled is connected, because destino() uses rmeio, which is not created
    // until further down.
    rcaixa->setChecked(true);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Pagamento:")), 0, 0);
    topo->addWidget(edata, 0, 1);
    topo->addWidget(new QLabel(QStringLiteral("Líquido:")), 1, 0);
    topo->addWidget(rliquido, 1, 1);
    topo->addWidget(new QLabel(QStringLiteral("Desconto:")), 2, 0);
    auto* desc = new QHBoxLayout;
    desc->addWidget(rdesconto1);
    desc->addWidget(new QLabel(QStringLiteral("%")));
    desc->addWidget(rdesconto2);
    topo->addLayout(desc, 2, 1);
    topo->addWidget(new QLabel(QStringLiteral("Dias a mais:")), 3, 0);
    topo->addWidget(rdias, 3, 1);
    topo->addWidget(new QLabel(QStringLiteral("Juros:")), 4, 0);
    topo->addWidget(rjuros, 4, 1);
    topo->addWidget(new QLabel(QStringLiteral("Total:")), 5, 0);
    topo->addWidget(rtotal, 5, 1);
    auto* para = new QHBoxLayout;
    para->addWidget(new QLabel(QStringLiteral("Para crédito no:")));
    para->addWidget(rcaixa);
    para->addWidget(rbanco);
    para->addStretch();
    topo->addLayout(para, 6, 0, 1, 2);

    rmeio = new QGroupBox(this);
    rmeio->setObjectName(QStringLiteral("rmeio"));
    auto* m = new QFormLayout(rmeio);
    m->addRow(new QLabel(QStringLiteral("TIPO")), new QLabel(QStringLiteral("VALOR-R$")));
    rdinheiro = campo(rmeio, "rdinheiro");
    rchequeav = campo(rmeio, "rchequeav");
    rchequeap = campo(rmeio, "rchequeap");
    rcartao = campo(rmeio, "rcartao");
    rboleto = campo(rmeio, "rboleto");
    rsoma = campo(rmeio, "rsoma", true);
    rdiferenca = campo(rmeio, "rdiferenca", true);
    m->addRow(QStringLiteral("Dinheiro/Outros:"), rdinheiro);
    m->addRow(QStringLiteral("Cheque à Vista:"), rchequeav);
    m->addRow(QStringLiteral("Cheque à Prazo:"), rchequeap);
    m->addRow(QStringLiteral("Cartão:"), rcartao);
    m->addRow(QStringLiteral("Boleto/Depósito:"), rboleto);
    m->addRow(QStringLiteral("SOMATÓRIO:"), rsoma);
    m->addRow(QStringLiteral("RESTANTE:"), rdiferenca);

    bgravar = new QPushButton(QStringLiteral("Gravar"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bitbtn2 = new QPushButton(QStringLiteral("F7 | Alterar"), this);
    bitbtn2->setObjectName(QStringLiteral("bitbtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("Recibo"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->hide();
    auto* bl = new QHBoxLayout;
    bl->addWidget(bitbtn2);
    bl->addStretch();
    bl->addWidget(bgravar);
    bl->addWidget(bcancelar);

    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(rmeio);
    l->addStretch();
    l->addLayout(bl);

    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_pgto::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bitbtn2, &QPushButton::clicked, this, &Tfrmcontasreceber_pgto::zerarJuros);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmcontasreceber_pgto::imprimirRecibo);
    // One connection covers both buttons: as radio buttons with the same parent they exclude each
    // other, so choosing rbanco also toggles rcaixa.
    connect(rcaixa, &QRadioButton::toggled, this, &Tfrmcontasreceber_pgto::destino);
    connect(rdesconto1, &QLineEdit::editingFinished, this, [this] { recalcularDesconto(true); });
    connect(rdesconto2, &QLineEdit::editingFinished, this, [this] { recalcularDesconto(false); });
    connect(rjuros, &QLineEdit::editingFinished, this, &Tfrmcontasreceber_pgto::recalcularJuros);
    connect(rdias, &QLineEdit::editingFinished, this, &Tfrmcontasreceber_pgto::recalcularDias);
    for (QLineEdit* e : {rdinheiro, rchequeav, rchequeap, rcartao, rboleto})
        connect(e, &QLineEdit::editingFinished, this, &Tfrmcontasreceber_pgto::recalcularMeios);
    // The radio buttons are watched too, because the filter gives Enter a meaning of its own on
    // them.
    for (QWidget* w : std::initializer_list<QWidget*>{edata, rdesconto1, rdesconto2, rdias, rjuros, rcaixa, rbanco,
                                                      rdinheiro, rchequeav, rchequeap, rcartao, rboleto})
        w->installEventFilter(this);

    // the opening: the manager's sums, in cents as the fields show them
    mostrar(rliquido, ab_.liquido);
    mostrar(rjuros, ab_.juros.arredondar(2));
    mostrar(rtotal, ab_.total.arredondar(2));
    // Written with the Brazilian decimal comma, as "0,000", because the percentage is also read
    // back through brasil().
    rdesconto1->setText(brasil().toString(0.0, 'f', 3));
    mostrar(rdesconto2, Moeda());
    rdias->setText(QStringLiteral("0"));
    for (QLineEdit* e : {rdinheiro, rchequeav, rchequeap, rcartao, rboleto})
        mostrar(e, Moeda());
    // The starting point from which recalcularJuros() works out how much interest was waived.
    jurosIniciais_ = ab_.juros.arredondar(2);
    // Stays locked until zerarJuros() obtains the release.
    rjuros->setEnabled(false);
    core::mostrarData(edata, ab_.caixa.data);
    // Needs rtotal and the five means already filled. With the means at zero, the remainder opens
    // equal to the total.
    recalcularMeios();
    resize(440, 451);
    rdesconto1->setFocus();
}

// An empty field counts as zero. No value comes back only when Moeda::deDigitado cannot read the
// text; the recalculations then skip the step or take zero, while pagamento() refuses.
std::optional<Moeda> Tfrmcontasreceber_pgto::ler(QLineEdit* e) const {
    const QString t = e->text().trimmed();
    if (t.isEmpty())
        return Moeda();
    return Moeda::deDigitado(t);
}

void Tfrmcontasreceber_pgto::mostrar(QLineEdit* e, Moeda v) {
    const core::FormatosProcesso& f = core::formatosProcesso();
    // Rounds to cents before formatting, so a later ler() of the same field yields the cents shown
    // and not the finer value behind them.
    e->setText(platform::formatarMascara(v.arredondar(2).toDouble(), kMascara, f.ThousandSeparator, f.DecimalSeparator));
}

// Keeps the two discount fields in step, the edited one being the source. On a net value of
// 200,00, entering 5 percent writes 10,00 as the amount, and entering 10,00 writes 5,000 as the
// percentage. A zero net value skips the second conversion, which would divide by it.
void Tfrmcontasreceber_pgto::recalcularDesconto(bool porPercentual) {
    const Moeda liquido = ab_.liquido;
    if (porPercentual) {
        bool ok = false;
        const double pct = brasil().toDouble(rdesconto1->text().trimmed(), &ok);
        if (ok && pct != 0)
            mostrar(rdesconto2, (liquido * pct / 100).arredondar(2));
    } else if (const auto d = ler(rdesconto2); d && !liquido.ehZero()) {
        rdesconto1->setText(brasil().toString(d->toDouble() * 100 / liquido.toDouble(), 'f', 3));
    }
    const auto d = ler(rdesconto2);
    const auto j = ler(rjuros);
    // The total is rewritten only if both amounts can be read; otherwise the last one stays while
    // the user corrects the field.
    if (d && j)
        mostrar(rtotal, liquido - *d + *j);
    recalcularMeios();
}

void Tfrmcontasreceber_pgto::recalcularJuros() {
    const auto j = ler(rjuros);
    // editingFinished also fires when the field is left untouched. Without this test a plain visit
    // would recompute the factor from the rounded text against the unrounded ab_.juros.
    if (!j || *j == jurosAoEntrar_)
        return;
    const Moeda liquido = ab_.liquido;
    // The factor is the interest added beyond the opening amount, as a share of the net value:
    // 15,00 typed over an opening 10,00 on 200,00 gives 5 / 200 = 0,025.
    if (!j->ehZero() && !liquido.ehZero())
        fatorJuros_ = (*j - ab_.juros).toDouble() / liquido.toDouble();
    // Positive when interest was forgiven: an opening 10,00 lowered to 4,00 waives 6,00. Raising
    // the interest makes it negative.
    jurosDispensados_ = jurosIniciais_ - *j;
    mostrar(rtotal, liquido - ler(rdesconto2).value_or(Moeda()) + *j);
    recalcularMeios();
}

// Adds simple interest for extra days on top of the opening interest. With 1.000,00 net, a rate of
// 0,1 and 5 days, the factor is 5 * 0,1 / 100 = 0,005, which adds 5,00. Each run starts again from
// ab_.juros, so repeating it does not accumulate, and it replaces whatever rjuros was showing.
void Tfrmcontasreceber_pgto::recalcularDias() {
    bool ok = false;
    const int dias = rdias->text().trimmed().toInt(&ok);
    const Moeda liquido = ab_.liquido;
    Moeda juros = ab_.juros;
    // the extra days carry neither grace nor fine
    if (ok && dias != 0 && ab_.taxa != 0) {
        fatorJuros_ = dias * ab_.taxa / 100;
        juros = liquido * (dias * ab_.taxa / 100) + ab_.juros;
    }
    mostrar(rjuros, juros.arredondar(2));
    // Uses the rounded interest, so that the total agrees with the cents shown in rjuros.
    mostrar(rtotal, liquido + juros.arredondar(2) - ler(rdesconto2).value_or(Moeda()));
    recalcularMeios();
}

// Closes each of the other recalculations, because the remainder depends on rtotal. An unreadable
// amount counts as zero here; the refusal is left to pagamento(). Means of 120,00 against a total
// of 100,00 leave a remainder of -20,00.
void Tfrmcontasreceber_pgto::recalcularMeios() {
    Moeda soma;
    for (QLineEdit* e : {rdinheiro, rchequeav, rchequeap, rcartao, rboleto})
        soma += ler(e).value_or(Moeda());
    mostrar(rsoma, soma);
    mostrar(rdiferenca, ler(rtotal).value_or(Moeda()) - soma);
}

void Tfrmcontasreceber_pgto::destino() {
    rmeio->setVisible(rcaixa->isChecked());
    // The two heights fit the dialog with and without the group of means; the width the user set
    // is kept.
    resize(width(), rcaixa->isChecked() ? 451 : 249);
}

// The release only unlocks the interest field. The new amount is typed by the user and takes
// effect through recalcularJuros() when the field is left. A missing autentica counts as a
// refusal.
void Tfrmcontasreceber_pgto::zerarJuros() {
    if (ab_.autentica && ab_.autentica(QStringLiteral("Zerar Juros"), 4)) {
        rjuros->setEnabled(true);
        rjuros->setFocus();
        return;
    }
    core::dialogos().erro(QStringLiteral("Atenção!"), QStringLiteral("Não autorizado!"));
    rdinheiro->setFocus();
}

// Builds the request from the text on screen. The first unreadable amount or an invalid date stops
// it with a warning and the focus on that field, so the caller simply returns when it gets
// nothing.
std::optional<PagamentoParcelas> Tfrmcontasreceber_pgto::pagamento() {
    PagamentoParcelas p;
    // Each field is paired with the member it fills; the order of the list decides which bad field
    // is reported first.
    const std::pair<QLineEdit*, Moeda*> campos[] = {
        {rliquido, &p.liquido},         {rdesconto2, &p.desconto2},    {rjuros, &p.juros},
        {rtotal, &p.total},             {rdinheiro, &p.meios.dinheiro}, {rchequeav, &p.meios.chequeav},
        {rchequeap, &p.meios.chequeap}, {rcartao, &p.meios.cartao},     {rboleto, &p.meios.boleto}};
    for (const auto& [e, destino] : campos) {
        const auto v = ler(e);
        if (!v) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"));
            e->setFocus();
            return std::nullopt;
        }
        *destino = v->arredondar(2);
    }
    const core::DataDigitada data = core::lerCampoData(edata);
    if (data.estado != core::DataDigitada::Valida) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        edata->setFocus();
        return std::nullopt;
    }
    p.data = QDateTime(data.data, QTime(0, 0));
    bool ok = false;
    // An unreadable percentage becomes zero instead of stopping the entry, unlike the amounts
    // above.
    p.desconto1 = brasil().toDouble(rdesconto1->text().trimmed(), &ok);
    if (!ok)
        p.desconto1 = 0;
    p.caixa = ab_.caixa;
    p.fatorJuros = fatorJuros_;
    p.jurosDispensados = jurosDispensados_;
    p.destino = rbanco->isChecked() ? DestinoRecebimento::Banco : DestinoRecebimento::Caixa;
    // Choosing the bank merely hides the means, so amounts typed earlier would still be in their
    // fields; they are discarded here.
    if (p.destino == DestinoRecebimento::Banco)
        p.meios = MeiosRecebimento();
    p.nomeCliente = ab_.cliente.NOME;
    p.parcelas = ab_.marcadas;
    return p;
}

// Checks from the cheapest to the most binding: fields, discount rule, open instalments, then bank
// account or means, then the questions. A return before the posting leaves the dialog open with
// what was typed.
void Tfrmcontasreceber_pgto::gravar() {
    auto p = pagamento();
    if (!p)
        return;
    switch (conferirDesconto(cfg_, p->desconto1, p->desconto2)) {
    case ChecagemDesconto::Proibido:
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Não é permitido dar desconto no recebimento! Favor se informar com a "
                                              "gerência!"));
        rdesconto2->setFocus();
        return;
    case ChecagemDesconto::PedeSupervisor:
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaDescontoMaximo(cfg_.descontoPercent), true,
                                       core::IconePergunta::Aviso)) {
            rdesconto1->setFocus();
            return;
        }
        // Agreeing to exceed the limit is not enough: a level 3 release is needed as well, and
        // having no autentica to ask counts as refused.
        if (!ab_.autentica || !ab_.autentica(QStringLiteral("Concessão de Desconto"), 3)) {
            core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
            rdesconto1->setFocus();
            return;
        }
        break;
    case ChecagemDesconto::Livre:
        break;
    }
    int abertas = 0;
    // Points into p->parcelas, so that list must not change while this is in use. It holds the
    // last open instalment found and identifies the payment only when abertas is 1.
    const ParcelaDaLista* unica = nullptr;
    for (const ParcelaDaLista& l : p->parcelas)
        if (l.SITUACAO == 1) {
            ++abertas;
            unica = &l;
        }
    if (abertas == 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), kNenhumaParcelaEmAberto);
        return;
    }
    const QString nome = p->nomeCliente.left(20);
    if (p->destino == DestinoRecebimento::Banco) {
        QString historico = QStringLiteral("Recebto. ") + nome;
        // With several open instalments no single document number applies, so the history then
        // carries the client's name alone.
        if (abertas == 1)
            historico += QStringLiteral(" - Docto: ") + unica->DOCUMENTO;
        p->lancamentoBanco = lancamentoBancarioDoRecebimento(this, ab_.conexoes, p->total, p->data.date(), historico);
        if (!p->lancamentoBanco)
            return;
    } else if (p->meios.soma().ehZero()) {
        // Only the cash desk route needs means; the bank route has just had them cleared and
        // credits the whole total instead.
        core::dialogos().aviso(QStringLiteral("Atenção"), kSemMeioDeRecebimento);
        return;
    }

    // the questions come before the posting, which holds the instalments locked
    const Moeda dif = p->diferenca();
    if (dif.dm < 0) {
        // A negative difference is first offered as credit. On No, the change window shows it with
        // the sign turned, so -20,00 appears as 20,00, and the posting goes ahead once the window
        // closes.
        p->credito = core::dialogos().pergunta(QStringLiteral("Atenção"),
                                               QStringLiteral("A diferença será lançada como crédito?"), false);
        if (!p->credito) {
            Tfrmvenda_troco troco(this);
            troco.ltroco->setText(platform::formatarMascara((-dif).toDouble(), kMascara));
            troco.exec();
        }
    } else if (dif.dm > 0 && abertas > 1) {
        // The two answers differ in weight: No here posts without a new instalment for the rest,
        // while No to the confirmation that follows abandons the whole posting. The default button
        // comes from the configuration.
        p->gerarRestante = core::dialogos().pergunta(QStringLiteral("Aviso"),
                                                     QStringLiteral("Deseja Gerar uma parcela do restante do Débito?"),
                                                     cfg_.restantePadraoSim, core::IconePergunta::Aviso);
        if (p->gerarRestante &&
            !core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("Será feito um lançamento do restante do débito!"), true,
                                       core::IconePergunta::Informacao)) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Cancelado pelo usuário."));
            return;
        }
    }

    try {
        resultado_ = receberParcelas(ab_.conexoes, *p);
    } catch (const Recusa& r) {
        if (r.erro()) {
            // another workstation got there first: the manager lists again
            core::dialogos().erro(QStringLiteral("Atenção"), r.texto());
            reject();
        } else {
            // A refusal that is not an error leaves the dialog open, so the user can change the
            // entry and try again.
            core::dialogos().aviso(QStringLiteral("Atenção"), r.texto());
        }
        return;
    } catch (const std::exception&) {
        core::dialogos().erro(QStringLiteral("Atenção"), kErroNoProcessamento);
        // Any other failure closes the dialog as rejected, so the caller does not take the payment
        // as made.
        reject();
        return;
    }
    // Kept before the receipt question, so that imprimirRecibo() prints the posted figures and
    // does not read the fields again.
    gravado_ = p;
    if (core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir o recibo?")))
        imprimirRecibo();
    accept();
}

void Tfrmcontasreceber_pgto::imprimirRecibo() {
    // a failure of the print never undoes the receipt
    try {
        // Before a posting, the figures come from the fields; if those are refused, an empty
        // payment takes their place.
        const PagamentoParcelas p = gravado_ ? *gravado_ : pagamento().value_or(PagamentoParcelas());
        DadosRecibo d;
        // A pointer into ab_. It stays valid because the receipt dialog runs modally, within the
        // lifetime of this one.
        d.Conexao = &ab_.conexoes.Conexao;
        d.ConexaoLocal = ab_.ConexaoLocal;
        d.porta = ab_.portaImpressora;
        d.modeloPadrao = core::configInteiro(ab_.conexoes.Conexao, QStringLiteral("RECIBO_TIPONOTA"));
        ReciboBobina& b = d.bobina;
        b.empresa = lerEmpresaRecibo(ab_.conexoes.Conexao);
        b.nome = ab_.cliente.NOME;
        b.cpf = ab_.cliente.CPF;
        b.liquido = p.liquido;
        b.desconto = p.desconto2;
        b.juros = p.juros;
        b.total = p.total;
        // A bank receipt has no means to add up, so the total stands as the sum and the difference
        // comes out as zero. At the cash desk, a total of 100,00 with 80,00 in means leaves 20,00.
        b.soma = p.destino == DestinoRecebimento::Banco ? p.total : p.meios.soma();
        b.diferenca = p.total - b.soma;
        b.linhas = linhasDoRecibo(ab_.marcadas);
        b.subirPapel = core::configInteiro(ab_.conexoes.Conexao, QStringLiteral("BOBINA_SUBIRPAPEL"));
        b.hoje = QDate::currentDate();
        // The A4 layout copies its amounts from the roll layout, so b has to be complete by this
        // point for the two to agree.
        ReciboA4& a = d.a4;
        a.nomeCliente = ab_.cliente.NOME;
        a.liquido = b.liquido;
        a.desconto = b.desconto;
        a.juros = b.juros;
        a.soma = b.soma;
        a.diferenca = b.diferenca;
        // The received codes exist only after a posting; until then the field is empty.
        a.codigosRecebidos = resultado_ ? resultado_->codigosRecebidos : QString();
        a.marcadas = ab_.marcadas;
        a.hoje = b.hoje;
        Tfrmcontasreceber_recibo(std::move(d), this).exec();
    } catch (const std::exception&) {
    }
}

bool Tfrmcontasreceber_pgto::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (alvo == rjuros)
            jurosAoEntrar_ = ler(rjuros).value_or(Moeda());
        if (auto* w = qobject_cast<QWidget*>(alvo))
            w->setStyleSheet(QStringLiteral("background-color: #ffffc0;"));
    } else if (e->type() == QEvent::FocusOut) {
        if (auto* w = qobject_cast<QWidget*>(alvo))
            w->setStyleSheet({});
    } else if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // The line edits never see Enter, as the filter consumes it; their editingFinished comes
        // from the loss of focus when the focus moves on.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (alvo == rjuros || alvo == rdias) {
                static_cast<QWidget*>(alvo)->clearFocus();  // leaving recomputes
                rcaixa->setFocus();
            } else if (alvo == rcaixa) {
                // Checking comes first because it shows the group of means through destino(), and
                // a field that is still hidden could not take the focus.
                rcaixa->setChecked(true);
                rdinheiro->setFocus();
            } else if (alvo == rbanco || alvo == rboleto) {
                if (alvo == rbanco)
                    rbanco->setChecked(true);
                bgravar->setFocus();
            } else {
                // The remaining fields simply follow the tab order.
                focusNextChild();
            }
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmcontasreceber_pgto::keyPressEvent(QKeyEvent* e) {
    // Gives the keyboard the same paths as the buttons captioned F7 and ESC, for keys the focused
    // field did not use itself.
    if (e->key() == Qt::Key_F7) {
        zerarJuros();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace financeiro
