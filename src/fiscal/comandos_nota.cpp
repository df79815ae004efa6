// The list's delete and zero of an output invoice.
#include "fiscal/comandos_nota.h"

#include "core/postagem.h"
#include "db/conexao.h"
#include "financeiro/receber.h"
#include "fiscal/relacao_nota.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace fiscal {

namespace {

// What is needed to undo one item: its movement in c000032, its grid row in c000021 and its serial
// in c000022. An empty codlancamento, codgrade or serial means there is nothing of that kind to
// undo.
struct ItemDoComando {
    QString codlancamento, codproduto, codgrade, serial;
    double qtde = 0;
};

// The whole list is read before anything is changed, so the updates in devolverItens do not run on
// an open query. The fields tested for emptiness are trimmed, so one holding only blanks counts as
// empty.
QList<ItemDoComando> lerItens(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODLANCAMENTO, CODPRODUTO, CODGRADE, SERIAL, QTDE from c000062 "
                                           "where CODNOTA = :N order by CODIGO"));
    q.param(QStringLiteral("N"), codigo);
    QList<ItemDoComando> r;
    while (q.proxima())
        r << ItemDoComando{q.texto(QStringLiteral("CODLANCAMENTO")).trimmed(),
                           q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("CODGRADE")).trimmed(),
                           q.texto(QStringLiteral("SERIAL")).trimmed(), q.real(QStringLiteral("QTDE"))};
    return r;
}

// For commands that cannot go on without the invoice: a missing row becomes a refusal to show the
// user instead of an empty result.
NotaDoComando lerOuRecusar(db::Conexao& conexao, const QString& codigo) {
    const auto n = lerNotaDoComando(conexao, codigo);
    if (!n)
        throw RecusaComandoNota(QStringLiteral("Atenção"), QString::fromUtf8(kNotaNaoEncontrada));
    return *n;
}

// Locks the header first: a second workstation acting on it waits here, then reads what the first left.
NotaDoComando travarELer(db::Conexao& conexao, const QString& codigo) {
    // Setting CODIGO to itself alters no data but takes the row's write lock, which lasts until
    // the transaction ends, so this has to run inside the caller's posting. If the row does not
    // exist nothing is locked and the read below refuses.
    db::Consulta(conexao, QStringLiteral("update c000061 set CODIGO = CODIGO where CODIGO = :C"))
        .param(QStringLiteral("C"), codigo)
        .executar();
    return lerOuRecusar(conexao, codigo);
}

// Deletes the invoice's receivables whether paid or not, so temPrestacaoPaga must be asked first,
// as both callers do. For invoice 000123 the rows are those with CODVENDA "NF000123", plus the
// older "000123/00".
void excluirCobranca(db::Conexao& conexao, const QString& codigo) {
    db::Consulta(conexao, QStringLiteral("delete from c000117 where COD_NOTA = :C"))
        .param(QStringLiteral("C"), codigo)
        .executar();
    // the down payment with them ("NF" + code + "/00", or "code/00" as stored
    // before), never a sale's row of the same code
    db::Consulta(conexao, QStringLiteral("delete from c000049 where CODVENDA = :V or (CODIGO = :ANTIGO and %1)")
                              .arg(QLatin1String(financeiro::kEntradaNotaAntiga)))
        .param(QStringLiteral("V"), QStringLiteral("NF") + codigo)
        .param(QStringLiteral("ANTIGO"), codigo + QStringLiteral("/00"))
        .executar();
}

// What an active invoice's items took, given back: each movement deleted; when the invoice took stock, the grid
// (+ QTDE for an exit invoice, − for an entry one) and the serial back in stock. The cancellation frees every
// item's serial whatever the invoice took, as the save marks an exit invoice's serials either way.
void devolverItens(db::Conexao& conexao, const NotaDoComando& n, bool seriaisSempre) {
    // Nothing here records that the items were given back: a second call would add the quantities
    // again. Callers therefore come here only while SITUACAO is 1, and change or delete the
    // invoice in the same posting.
    const bool saida = n.movimento == QLatin1String("S");
    const bool estoque = n.baixaEstoque == QLatin1String("S");
    for (const ItemDoComando& i : lerItens(conexao, n.codigo)) {
        // An empty code and "XXXXXX" are both taken as an item with no movement to delete.
        if (!i.codlancamento.isEmpty() && i.codlancamento != QLatin1String("XXXXXX"))
            db::Consulta(conexao, QStringLiteral("delete from c000032 where CODIGO = :L"))
                .param(QStringLiteral("L"), i.codlancamento)
                .executar();
        // With a stock of 10 and a quantity of 3, an exit invoice brings the grid to 13 and an
        // entry one to 7. A null stock counts as zero, since null plus a number would stay null.
        if (estoque && !i.codgrade.isEmpty())
            db::Consulta(conexao, QStringLiteral("update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) + :Q "
                                                 "where CODPRODUTO = :P and CODIGO = :G"))
                .param(QStringLiteral("Q"), saida ? i.qtde : -i.qtde)
                .param(QStringLiteral("P"), i.codproduto)
                .param(QStringLiteral("G"), i.codgrade)
                .executar();
        // The serial returns to situation 1 with its sale data cleared. It is matched together
        // with the product, so the same serial under another product is left alone.
        if ((estoque || seriaisSempre) && !i.serial.isEmpty())
            db::Consulta(conexao, QStringLiteral("update c000022 set SITUACAO = 1, CLIENTE = null, "
                                                 "CODCLIENTE = null, DATAVENDA = null, CODVENDA = null, "
                                                 "PRECOVENDA = 0 where SERIAL = :S and CODPRODUTO = :P"))
                .param(QStringLiteral("S"), i.serial)
                .param(QStringLiteral("P"), i.codproduto)
                .executar();
    }
}

}  // namespace

// Takes no lock: a command that is about to change the invoice goes through travarELer, so its
// checks rest on current data.
std::optional<NotaDoComando> lerNotaDoComando(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMERO, MOVIMENTO, BAIXA_ESTOQUE, NFE_XML, CHAVE, CODFILIAL, "
                                           "MODELO_NF, SERIE_NF, DATA, SITUACAO, NFE_SITUACAO, MOTIVO, "
                                           "PROTOCOLO_CANCELAMENTO, XML_CANCELAMENTO from c000061 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    NotaDoComando n;
    n.codigo = q.texto(QStringLiteral("CODIGO"));
    n.numero = q.texto(QStringLiteral("NUMERO"));
    n.movimento = q.texto(QStringLiteral("MOVIMENTO"));
    n.baixaEstoque = q.texto(QStringLiteral("BAIXA_ESTOQUE"));
    n.nfeXml = q.texto(QStringLiteral("NFE_XML"));
    n.chave = q.texto(QStringLiteral("CHAVE")).trimmed();
    n.codfilial = q.texto(QStringLiteral("CODFILIAL"));
    n.modelo = q.texto(QStringLiteral("MODELO_NF")).trimmed();
    n.serie = q.texto(QStringLiteral("SERIE_NF")).trimmed();
    n.motivo = q.texto(QStringLiteral("MOTIVO")).trimmed();
    n.protocoloCancelamento = q.texto(QStringLiteral("PROTOCOLO_CANCELAMENTO")).trimmed();
    n.xmlCancelamento = q.texto(QStringLiteral("XML_CANCELAMENTO")).trimmed();
    n.data = q.data(QStringLiteral("DATA"));
    n.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
    // A null state leaves nfeSituacao at its initial value rather than at whatever number the null
    // would convert to.
    if (!q.ehNulo(QStringLiteral("NFE_SITUACAO")))
        n.nfeSituacao = static_cast<int>(q.inteiro(QStringLiteral("NFE_SITUACAO")));
    return n;
}

// True when a receivable of the invoice other than the down payment has money received. For
// invoice 000123, a paid "NF000123/00" does not count, while another row of "NF000123" with
// VALOR_PAGO above zero does; a null VALOR_PAGO fails the comparison and counts as unpaid.
bool temPrestacaoPaga(db::Conexao& conexao, const QString& codigo) {
    // the down payment is born paid: not a receivable paid afterwards
    db::Consulta q(conexao, QStringLiteral("select first 1 1 from c000049 where CODVENDA = :V and VALOR_PAGO > 0 and "
                                           "CODIGO <> :E"));
    q.param(QStringLiteral("V"), QStringLiteral("NF") + codigo)
        .param(QStringLiteral("E"), QStringLiteral("NF") + codigo + QStringLiteral("/00"));
    return q.proxima();
}

// The state alone does not prove it, because a local cancellation in cancelarNotaSaida writes
// NFE_SITUACAO 8 as well. The proof is a stored cancellation protocol or, without one, an invoice
// XML that carries the authority's protocol element. A file that cannot be opened gives false.
bool canceladaNaSefaz(const NotaDoComando& n) {
    if (n.nfeSituacao != CanceladaNFe)
        return false;
    if (!n.protocoloCancelamento.isEmpty())
        return true;
    if (n.nfeXml.trimmed().isEmpty())
        return false;
    QFile arq(platform::mapearCaminho(n.nfeXml.trimmed()));
    return arq.open(QIODevice::ReadOnly) && arq.readAll().contains("<protNFe");
}

// Returns the refusal instead of throwing it, so it can be asked before a deletion starts;
// excluirNotaSaida asks again under the lock and throws it. The cancellation test comes last, as
// it may have to read a file.
std::optional<RecusaComandoNota> recusaExclusao(const NotaDoComando& n) {
    if (n.nfeSituacao == Aceita)
        return RecusaComandoNota(QStringLiteral("Varlento"),
                                 QStringLiteral("Nota Validada e Transmitida, não é possível realizar o procedimento."));
    if (n.nfeSituacao == Enviada)
        return RecusaComandoNota(QStringLiteral("Atenção"), QString::fromUtf8(kNotaEnviadaSemRetorno));
    if (n.nfeSituacao == Rejeitada)
        return RecusaComandoNota(QStringLiteral("Atenção"), QString::fromUtf8(kNotaDenegada));
    if (canceladaNaSefaz(n))
        return RecusaComandoNota(QStringLiteral("Atenção"), QString::fromUtf8(kNotaCanceladaNaSefaz));
    return std::nullopt;
}

// True for an active, validated invoice whose number has to be voided first. An empty model is
// treated as 55.
bool inutilizarAntesDeExcluir(const NotaDoComando& n) {
    return n.nfeSituacao == Validada && n.situacao == 1 && (n.modelo.isEmpty() || n.modelo == QLatin1String("55"));
}

// The checks run under the lock and before the first delete. The invoice is copied out of the
// posting, so its XML path, key and number are still at hand after the row is gone.
NotaDoComando excluirNotaSaida(db::Conexao& conexao, const QString& codigo) {
    NotaDoComando n;
    core::postar(conexao, [&] {
        n = travarELer(conexao, codigo);
        if (auto recusa = recusaExclusao(n))
            throw *recusa;
        if (temPrestacaoPaga(conexao, codigo))
            throw RecusaComandoNota(QStringLiteral("Aviso"), QString::fromUtf8(kPrestacaoPaga));
        excluirCobranca(conexao, codigo);
        // Must come before the items are deleted, since devolverItens reads them from c000062. An
        // invoice no longer active is skipped, or its stock would return twice.
        if (n.situacao == 1)
            devolverItens(conexao, n, false);
        // the items go with the header; a cancelled invoice's stock went back when it was cancelled
        db::Consulta(conexao, QStringLiteral("delete from c000062 where CODNOTA = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
        db::Consulta(conexao, QStringLiteral("delete from c000061 where CODIGO = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
    });
    return n;
}

// Removes an invoice's XML only if it is a regular file inside the NF-e folder, is named like one
// and holds no authorisation protocol. Any doubt, including a file that cannot be read, returns
// false and keeps it.
bool excluirXmlNota(const QString& arquivo, const QString& pastaNFe) {
    if (arquivo.trimmed().isEmpty() || pastaNFe.trimmed().isEmpty())
        return false;
    const QFileInfo f(platform::mapearCaminho(arquivo.trimmed()));
    // The canonical path resolves links and ".." parts, so the comparison below is between real
    // locations. It is empty when the folder does not exist, which ends the call.
    const QString pasta = QFileInfo(platform::mapearCaminho(pastaNFe.trimmed())).canonicalFilePath();
    if (pasta.isEmpty() || !f.exists() || f.isSymLink() || !f.isFile())
        return false;
    const QString real = f.canonicalFilePath();
    // The added slash stops a sibling folder from passing: "/x/NFe2/a-nfe.xml" begins with
    // "/x/NFe" but not with "/x/NFe/".
    if (!real.startsWith(pasta + QLatin1Char('/'), Qt::CaseInsensitive) ||
        !f.fileName().endsWith(QStringLiteral("-nfe.xml"), Qt::CaseInsensitive))
        return false;
    QFile arq(real);
    if (!arq.open(QIODevice::ReadOnly))
        return false;
    // A file with the protocol element is the record of an authorised invoice and must stay.
    if (arq.readAll().contains("<protNFe"))
        return false;
    // Windows does not delete a file that is still open here.
    arq.close();
    return QFile::remove(real);
}

// Sets the amounts of a cancelled invoice and its items to zero while the rows, and so the number,
// remain. Receivables and stock are not touched.
void zerarNotaSaida(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] {
        const NotaDoComando n = lerOuRecusar(conexao, codigo);
        // An active invoice is refused, because its quantities are what devolverItens needs to
        // give the stock back.
        if (n.situacao == 1)
            throw RecusaComandoNota(QStringLiteral("Erro"), QStringLiteral("Esta nota fiscal não está cancelada!"));
        db::Consulta(conexao, QStringLiteral("update c000062 set QTDE = 0, UNITARIO = 0, TOTAL = 0, SUBTOTAL = 0, "
                                             "DESCONTO = 0, BASE_CALCULO = 0, VALOR_ICMS = 0, ICMS = 0, ICMS_SUB = 0, "
                                             "ISENTO = 0 where CODNOTA = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
        db::Consulta(conexao, QStringLiteral("update c000061 set VALOR_PRODUTOS = 0, TOTAL_NOTA = 0, DESCONTO = 0, "
                                             "BASE_CALCULO = 0, VALOR_ICMS = 0, BASE_SUB = 0, ICMS_SUB = 0, FRETE = 0, "
                                             "SEGURO = 0, OUTRAS_DESPESAS = 0, VALOR_TOTAL_IPI = 0 where CODIGO = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
    });
}

// Cancels for two origins. A local request is refused when the invoice was accepted, denied or is
// no longer active; a cancellation from the authority skips these tests, but a paid receivable
// still stops it while the invoice is active.
NotaDoComando cancelarNotaSaida(db::Conexao& conexao, const QString& codigo, const QString& motivo,
                                OrigemCancelamento origem) {
    return core::postarComResultado(conexao, [&] {
        const NotaDoComando n = travarELer(conexao, codigo);
        const bool local = origem == OrigemCancelamento::Local;
        if (local && n.nfeSituacao == Aceita)
            throw RecusaComandoNota(QStringLiteral("Varlento"),
                                    QStringLiteral("Nota Validada e Transmitida, não é possível realizar o procedimento."));
        if (local && n.nfeSituacao == Rejeitada)
            throw RecusaComandoNota(QStringLiteral("Atenção"), QString::fromUtf8(kNotaDenegada));
        // state 8 while still active: cancelled at the authority, its reversal held back; finishing it is allowed
        if (local && n.situacao != 1)
            throw RecusaComandoNota(QStringLiteral("Atenção"), QString::fromUtf8(kNotaJaCancelada));
        // The reversal belongs to the step from active to cancelled. For an invoice already
        // inactive only the fields below are written, so stock and receivables are not reversed
        // twice.
        if (n.situacao == 1) {
            if (temPrestacaoPaga(conexao, codigo))
                throw RecusaComandoNota(QStringLiteral("Aviso"), QString::fromUtf8(kPrestacaoPaga));
            excluirCobranca(conexao, codigo);
            devolverItens(conexao, n, true);
        }
        // The reason is trimmed, cut to 40 characters and trimmed again, as the cut may fall just
        // after a space.
        db::Consulta(conexao, QStringLiteral("update c000061 set MOTIVO = :M, SITUACAO_A = 'C', SITUACAO = 2, "
                                             "NFE_SITUACAO = 8 where CODIGO = :C"))
            .param(QStringLiteral("M"), motivo.trimmed().left(40).trimmed())
            .param(QStringLiteral("C"), codigo)
            .executar();
        // This copy was read before the update, so it carries the situation and state the invoice
        // had before the cancellation.
        return n;
    });
}

// The stored key is used only when it is exactly 44 digits. Otherwise the 44 digits just before
// "-nfe.xml" at the end of the file path are taken, and the result is empty when neither source
// has them.
QString chaveDaNota(const NotaDoComando& n) {
    static const QRegularExpression digitos(QStringLiteral("^\\d{44}$"));
    if (digitos.match(n.chave).hasMatch())
        return n.chave;
    // "...\NFe<key>-nfe.xml" or "<key>-nfe.xml", a Windows path or ours
    static const QRegularExpression doArquivo(QStringLiteral("(\\d{44})-nfe\\.xml$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = doArquivo.match(n.nfeXml.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

// Records the authority's answer in a posting of its own and leaves SITUACAO alone. The invoice
// thus stays active until cancelarNotaSaida reverses it, and the protocol is kept even if that
// reversal is refused.
void registrarCancelamentoNaSefaz(db::Conexao& conexao, const QString& codigo, const QString& protocolo,
                                  const QString& arquivo, const QString& motivo) {
    core::postar(conexao, [&] {
        // Protocol, path and reason are cut to 20, 240 and 40 characters; an empty path is stored
        // as null.
        db::Consulta(conexao, QStringLiteral("update c000061 set NFE_SITUACAO = 8, PROTOCOLO_CANCELAMENTO = :P, "
                                             "XML_CANCELAMENTO = :X, MOTIVO = :M where CODIGO = :C"))
            .param(QStringLiteral("P"), protocolo.left(20))
            .param(QStringLiteral("M"), motivo.trimmed().left(40).trimmed())
            .param(QStringLiteral("X"), arquivo.isEmpty() ? QVariant() : QVariant(arquivo.left(240)))
            .param(QStringLiteral("C"), codigo)
            .executar();
    });
}

void marcarNotaAceita(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] {
        // The state is written whatever it was before, so the caller has to know that the invoice
        // was accepted. An unknown code changes no row.
        db::Consulta(conexao, QStringLiteral("update c000061 set NFE_SITUACAO = 6 where CODIGO = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
    });
}

// A blank number gives none at once, since it could otherwise match sales whose own number is
// blank.
std::optional<QString> vendaDaNota(db::Conexao& conexao, const QString& numero) {
    if (numero.trimmed().isEmpty())
        return std::nullopt;
    // A sale with a null SITUACAO counts as valid and only those with 2 are left out. If several
    // carry the number, the earliest by date, then by code, is taken.
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000048 where (NUMERO_CUPOM_FISCAL = :N or "
                                           "CODNFSAIDA = :N) and coalesce(SITUACAO, 1) <> 2 order by DATA, CODIGO"));
    q.param(QStringLiteral("N"), numero.trimmed());
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("CODIGO"));
}

// Gathers what the voiding of a number needs from the invoice and its company, and throws a
// message for the user on the first value that cannot be used, so a result that is returned has
// passed all checks.
InutilizacaoDaNota inutilizacaoDaNota(db::Conexao& conexao, const NotaDoComando& n) {
    db::Consulta q(conexao, QStringLiteral("select CNPJ, CONHECIMENTO from c000004 where CODIGO = :F"));
    q.param(QStringLiteral("F"), n.codfilial);
    if (!q.proxima())
        throw core::Erro(QStringLiteral("A empresa %1 da nota fiscal não está cadastrada.").arg(n.codfilial));
    InutilizacaoDaNota r;
    // Punctuation is dropped, so a CNPJ stored with dots, slash and dash still comes to the 14
    // digits required below.
    r.cnpj = q.texto(QStringLiteral("CNPJ")).remove(QRegularExpression(QStringLiteral("\\D")));
    // An invoice without a series takes the company's CONHECIMENTO. If that is null too, the text
    // stays empty, toInt fails and the series is refused below.
    const QString serie = n.serie.isEmpty() && !q.ehNulo(QStringLiteral("CONHECIMENTO"))
                              ? QString::number(q.inteiro(QStringLiteral("CONHECIMENTO")))
                              : n.serie;
    bool okSerie = false, okNumero = false;
    // The conversion drops leading zeros: "001" becomes 1. The flags are needed because a failed
    // toInt also returns 0.
    r.serie = serie.toInt(&okSerie);
    r.numero = n.numero.trimmed().toInt(&okNumero);
    r.ano = n.data.year();
    if (r.cnpj.size() != 14)
        throw core::Erro(QStringLiteral("O CNPJ da empresa %1 não é válido para a inutilização.").arg(n.codfilial));
    if (!okSerie)
        throw core::Erro(QStringLiteral("A série \"%1\" da nota fiscal não é um número.").arg(serie));
    // Zero and negative numbers convert without error, so they are refused separately.
    if (!okNumero || r.numero <= 0)
        throw core::Erro(QStringLiteral("O número \"%1\" da nota fiscal não é um número.").arg(n.numero));
    // year() gives 0 for an invalid date, so the year set above is only good once this test has
    // passed.
    if (!n.data.isValid())
        throw core::Erro(QStringLiteral("A nota fiscal não tem data de emissão."));
    return r;
}

}  // namespace fiscal
