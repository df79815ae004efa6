/*
 * Issues bank slips for a list of instalments and writes the remittance file for the bank.
 * emitirBoletos tries the whole run, then draws and stores the numbers in one posting, then makes
 * a PDF per title; the EmissaoBoletos it returns is what imprimirBoletos prints and
 * gerarRemessaBoletos exports, so it must come first. configurarCedente and criarTitulo build the
 * titles in all three passes, which keeps the slips alike. The issuer's row in c000064 holds both
 * running counters, the next slip number and the remittance sequence, and each is advanced under
 * that row's lock.
 */
#include "financeiro/boleto_receber.h"

#include "core/postagem.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace financeiro {

using core::Moeda;

const QString kLayoutIncorreto = QStringLiteral(
    "O layout para emissão de boletos bancários esta incorreto.\r\n\r\nEntre em contato com Suporte Técnico!");

// The two texts differ only in the blank line between their sentences.
QString textoRemessaNaoConfigurada(ModoBoleto m) {
    return imprimeBoletos(m)
               ? QStringLiteral("O Sistema não esta configurado para gerar remessas.\r\n\r\nEntre em contato com "
                                "Suporte Técnico!")
               : QStringLiteral("O Sistema não esta configurado para gerar remessas.\r\nEntre em contato com Suporte "
                                "Técnico!");
}

namespace {

QString naPasta(const QString& relativo) { return QDir(platform::sDiretorioAplicacao()).filePath(relativo); }

// Drops punctuation, so "12.345-6" becomes "123456"; criarTitulo relies on the resulting length.
QString digitos(const QString& t) {
    QString r;
    for (QChar ch : t)
        if (ch.isDigit())
            r += ch;
    return r;
}

// The issuer's next number as a whole number; its width is kept when it moves on.
qint64 proximoNumero(const QString& texto) {
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    // Empty text fails the conversion and is refused as well: numbering never starts from an
    // assumed 0.
    if (!ok || n < 0)
        throw Recusa(QStringLiteral("O campo NOSSONUMERO_PROXIMO da configuração de cobrança não é um número inteiro!"));
    return n;
}

// Run again whenever titles are rebuilt: for the trial, for the posting and for each PDF's own
// boleto. The issuer is entered as a company in every case.
void configurarCedente(boleto::TDUVoBoleto& b, const CedenteEngine& c) {
    b.Banco.setTipoCobranca(boleto::cobrancaDoBanco(c.codigo_banco));
    auto& ce = b.Cedente;
    ce.Nome = c.DESCRICAO;
    ce.CodigoCedente = c.CODIGO_CEDENTE;
    ce.Convenio = c.CONVENIO;
    ce.setAgencia(c.AGENCIA);
    ce.AgenciaDigito = c.AGENCIADIG;
    ce.setConta(c.CONTA);
    ce.ContaDigito = c.CONTADIG;
    ce.TipoInscricao = boleto::pJuridica;
    ce.setCNPJCPF(c.CNPJ);
}

// One title of the run; the engine's list keeps it.
boleto::TDUVoTitulo& criarTitulo(boleto::TDUVoBoleto& b, const CedenteEngine& c, const ParcelaDaLista& p,
                                 const SacadoBoleto& s, int posicao, const QString& nossoNumero, const QDateTime& agora) {
    // A reference, so the values set below reach the title inside the list.
    auto& t = b.CriarTituloNaLista();
    t.setVencimento(p.DATA_VENCIMENTO.date());
    t.DataDocumento = p.DATA_EMISSAO.date();
    t.DataProcessamento = agora;
    t.EspecieDoc = QStringLiteral("DM");
    t.EspecieMod = QStringLiteral("R$");
    t.Aceite = boleto::atSim;
    // The suffix is the title's place in this run, not a number read from the instalment: sale
    // 000123 at position 2 gives 000123/02.
    t.NumeroDocumento = p.CODVENDA + QLatin1Char('/') + QStringLiteral("%1").arg(posicao, 2, 10, QLatin1Char('0'));
    t.setCarteira(c.VARIACAO_MODALIDADE);
    t.setNossoNumero(nossoNumero);
    // the balance only: interest and fine are the bank's to charge
    t.setValorDocumento(p.VALOR_ATUAL.arredondar(2));
    const QString cpf = digitos(s.CPF);
    // A CPF has 11 digits and a CNPJ 14, so more than 11 means a company; an empty document counts
    // as a person.
    t.Sacado.Pessoa = cpf.size() > 11 ? boleto::pJuridica : boleto::pFisica;
    t.Sacado.NomeSacado = s.NOME;
    t.Sacado.CNPJCPF = cpf;
    t.Sacado.Logradouro = s.endereco;
    t.Sacado.Numero = s.numero;
    t.Sacado.Bairro = s.Bairro;
    t.Sacado.Cidade = s.Cidade;
    t.Sacado.UF = s.UF;
    t.Sacado.CEP = s.CEP;
    t.Mensagem = QStringList{c.INSTRUCOES_1, c.INSTRUCOES_2, c.INSTRUCOES_3};
    t.LocalPagamento = QStringLiteral("PAGAR PREFERENCIALMENTE NAS AGENCIAS DO(A) ") + b.Banco.Nome().toUpper();
    return t;
}

// Used for the run's printer and for each PDF's, so both take the same template and logo folder.
std::unique_ptr<boleto::TDUVoBoletoFCFR> novaImpressora(boleto::TDUVoBoleto& b, const ConfigCob& cfg) {
    auto f = std::make_unique<boleto::TDUVoBoletoFCFR>();
    f->setDUVoBoleto(&b);
    f->setDirLogo(cfg.Imagens);
    f->FastReportFile = cfg.Report;
    f->SoftwareHouse = QStringLiteral("Ombrisa Sistemas");
    return f;
}

}  // namespace

// Creates the settings file with default paths on first use, then reads it. An existing file is
// left as it is, and a key missing from it reads as an empty string.
ConfigCob lerConfigCob() {
    const QString arquivo = platform::mapearCaminho(QStringLiteral("ini\\ConfigCob.ini"));
    QSettings s(arquivo, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Boleto"));
    // Tested before any setValue, since writing the defaults is what creates the file.
    if (!QFileInfo::exists(arquivo)) {
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        s.setValue(QStringLiteral("Report"), naPasta(QStringLiteral("rel/Boleto de Cobrança.fr3")));
        s.setValue(QStringLiteral("Imagens"), naPasta(QStringLiteral("img/bc")));
        s.setValue(QStringLiteral("Remessa"), platform::sDiretorioAplicacao());
        s.setValue(QStringLiteral("PDF HTML"), naPasta(QStringLiteral("cob/PDF HTML")));
        s.sync();
    }
    ConfigCob c;
    c.Report = s.value(QStringLiteral("Report")).toString();
    c.Imagens = s.value(QStringLiteral("Imagens")).toString();
    c.Remessa = s.value(QStringLiteral("Remessa")).toString();
    c.PdfHtml = s.value(QStringLiteral("PDF HTML")).toString();
    return c;
}

// The left join keeps an issuer whose CODCONTA matches no account: it is still returned, with the
// bank and account columns null. Only an unknown code gives nullopt.
std::optional<CedenteEngine> lerCedenteEngine(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral(
        "select c.CODIGO, c.DESCRICAO, c.TIPO, c.CODIGO_CEDENTE, c.CNPJ, c.CONVENIO, c.VARIACAO_MODALIDADE, "
        "c.NOSSONUMERO_PROXIMO, c.INSTRUCOES_1, c.INSTRUCOES_2, c.INSTRUCOES_3, c.REMESSA_UTILIZA, c.REMESSA_LAYOUT, "
        "c.REMESSA_SEQUENCIA, cc.CODBANCO, cc.AGENCIA, cc.AGENCIADIG, cc.CONTA, cc.CONTADIG "
        "from c000064 c left join c000041 cc on cc.CONTA = c.CODCONTA where c.CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    CedenteEngine c;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.DESCRICAO = q.texto(QStringLiteral("DESCRICAO"));
    // Trimmed because emitirBoletos compares it with a literal, where padding would make the
    // comparison fail.
    c.TIPO = q.texto(QStringLiteral("TIPO")).trimmed();
    c.CODIGO_CEDENTE = q.texto(QStringLiteral("CODIGO_CEDENTE"));
    c.CNPJ = q.texto(QStringLiteral("CNPJ"));
    c.CONVENIO = q.texto(QStringLiteral("CONVENIO"));
    c.VARIACAO_MODALIDADE = q.texto(QStringLiteral("VARIACAO_MODALIDADE"));
    c.NOSSONUMERO_PROXIMO = q.texto(QStringLiteral("NOSSONUMERO_PROXIMO"));
    c.INSTRUCOES_1 = q.texto(QStringLiteral("INSTRUCOES_1"));
    c.INSTRUCOES_2 = q.texto(QStringLiteral("INSTRUCOES_2"));
    c.INSTRUCOES_3 = q.texto(QStringLiteral("INSTRUCOES_3"));
    c.REMESSA_UTILIZA = int(q.inteiro(QStringLiteral("REMESSA_UTILIZA")));
    c.REMESSA_LAYOUT = q.texto(QStringLiteral("REMESSA_LAYOUT")).trimmed();
    c.REMESSA_SEQUENCIA = int(q.inteiro(QStringLiteral("REMESSA_SEQUENCIA")));
    c.codigo_banco = q.texto(QStringLiteral("CODBANCO"));
    c.AGENCIA = q.texto(QStringLiteral("AGENCIA")).trimmed();
    c.AGENCIADIG = q.texto(QStringLiteral("AGENCIADIG")).trimmed();
    c.CONTA = q.texto(QStringLiteral("CONTA")).trimmed();
    c.CONTADIG = q.texto(QStringLiteral("CONTADIG")).trimmed();
    return c;
}

std::optional<SacadoBoleto> lerSacadoBoleto(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select NOME, CPF, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP "
                                           "from c000007 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    // The values go in by position, so their order must follow the members of SacadoBoleto.
    return SacadoBoleto{q.texto(QStringLiteral("NOME")),   q.texto(QStringLiteral("CPF")),
                        q.texto(QStringLiteral("ENDERECO")), q.texto(QStringLiteral("NUMERO")),
                        q.texto(QStringLiteral("BAIRRO")), q.texto(QStringLiteral("CIDADE")),
                        q.texto(QStringLiteral("UF")),     q.texto(QStringLiteral("CEP"))};
}

// Refusals leave as Recusa. Everything that can be checked beforehand is checked in the trial; the
// PDFs are made after core::postar has returned, so an error there falls outside the posting.
EmissaoBoletos emitirBoletos(Conexoes c, const PedidoBoletos& p, const ConfigCob& cfg) {
    EmissaoBoletos e;
    const auto ced = lerCedenteEngine(c.Conexao, p.cedente);
    if (!ced)
        throw Recusa(QStringLiteral("Cedente/Conta não localizado!"), true);
    if (ced->TIPO != QLatin1String("3"))
        throw Recusa(kLayoutIncorreto);
    e.cedente = *ced;
    e.boleto = std::make_unique<boleto::TDUVoBoleto>();
    // The clock is frozen at the request's time. The lambda holds its own copy because the boleto
    // is returned and outlives p.
    e.boleto->Relogio = [agora = p.agora] { return agora; };
    // The boleto sits on the heap, so the address given to the printer stays valid when e is
    // returned.
    e.impressora = novaImpressora(*e.boleto, cfg);

    // Every title is made and checked with the numbers it would get (bank, payer and CPF/CNPJ, value, due date,
    // barcode, the slip's template) before a number is spent: a refusal leaves no number stored and no slip.
    {
        configurarCedente(*e.boleto, *ced);
        // Provisional numbers, read without a lock: a next number of 120 tries three instalments
        // as 120, 121 and 122. The posting below may draw others.
        qint64 numero = proximoNumero(ced->NOSSONUMERO_PROXIMO);
        int posicao = 0;
        for (const ParcelaDaLista& parcela : p.parcelas) {
            if (!parcela.DATA_VENCIMENTO.isValid())
                throw Recusa(QStringLiteral("A parcela %1 não tem data de vencimento: o boleto não foi emitido.")
                                 .arg(parcela.CODIGO));
            criarTitulo(*e.boleto, *ced, parcela, p.sacado, ++posicao, QString::number(numero++), p.agora);
        }
        e.boleto->ConferirTitulos();
        // Nothing is kept from these calls; they matter only for a failure they may raise.
        for (int i = 0; i < e.boleto->ListadeBoletos.Count(); ++i)
            e.boleto->Banco.MontarCodigoBarras(e.boleto->ListadeBoletos[i]);
        e.impressora->CarregarModelo();
    }

    // Our numbers and the issuer's next number are drawn and stored together,
    // under the issuer row's lock, before any slip exists: a number is never
    // handed out twice and a failure hands none out.
    core::postar(c.Conexao, [&] {
        // The number is read again because another desk may have issued slips since the first
        // read.
        db::Consulta l(c.Conexao, QStringLiteral("select NOSSONUMERO_PROXIMO from c000064 where CODIGO = :c with lock"));
        l.param(QStringLiteral("c"), ced->CODIGO);
        if (!l.proxima())
            throw Recusa(QStringLiteral("Cedente/Conta não localizado!"), true);
        // The trimmed text is kept beside the number, since its length sets the width stored back
        // below.
        const QString texto = l.texto(QStringLiteral("NOSSONUMERO_PROXIMO")).trimmed();
        l.fechar();
        qint64 numero = proximoNumero(texto);
        // Emptied inside the posting so that each run of the lambda starts alike. Leftover titles
        // would make the list longer than p.parcelas, which the PDF loop indexes by the same
        // position.
        e.boleto->ListadeBoletos.Clear();
        configurarCedente(*e.boleto, *ced);
        int posicao = 0;
        for (const ParcelaDaLista& parcela : p.parcelas) {
            auto& t = criarTitulo(*e.boleto, *ced, parcela, p.sacado, ++posicao, QString::number(numero), p.agora);
            ++numero;
            db::Consulta u(c.Conexao, QStringLiteral("update c000049 set NOSSONUMERO = :n where CODIGO = :c"));
            // Stores the number as the title gives it back, not the raw counter, so that the
            // instalment and its slip agree.
            u.param(QStringLiteral("n"), t.NossoNumero()).param(QStringLiteral("c"), parcela.CODIGO);
            // Anything but one updated row means the instalment is no longer as listed; the throw
            // abandons the whole posting, earlier instalments included.
            if (u.executar() != 1)
                throw Recusa(kParcelaAlterada);
        }
        db::Consulta n(c.Conexao, QStringLiteral("update c000064 set NOSSONUMERO_PROXIMO = :n where CODIGO = :c"));
        // Leading zeros survive: "0000120" after three titles becomes "0000123". A number that
        // outgrows its width is not cut, so "999" moves on to "1000".
        n.param(QStringLiteral("n"), QString::number(numero).rightJustified(texto.size(), QLatin1Char('0')))
            .param(QStringLiteral("c"), ced->CODIGO);
        n.executar();
    });

    // one PDF per title, each holding its own slip
    const QString pasta = naPasta(QStringLiteral("pdf"));
    QDir().mkpath(pasta);
    // Each title is rebuilt alone in a temporary boleto, with the same position and the number
    // already stored; no new number is drawn here.
    for (int i = 0; i < e.boleto->ListadeBoletos.Count(); ++i) {
        boleto::TDUVoBoleto um;
        um.Relogio = e.boleto->Relogio;
        configurarCedente(um, *ced);
        const auto& t = e.boleto->ListadeBoletos[i];
        // Index i pairs a title with its instalment because the posting created the titles in the
        // order of p.parcelas.
        criarTitulo(um, *ced, p.parcelas[size_t(i)], p.sacado, i + 1, t.NossoNumero(), p.agora);
        auto f = novaImpressora(um, cfg);
        f->Filtro = boleto::fiPDF;
        f->MostrarSetup = false;
        // Two issuers may number from the same start: the issuer's code keeps their PDFs apart.
        f->setNomeArquivo(QDir(pasta).filePath(ced->CODIGO.trimmed() + u'_' + t.NossoNumero() + QStringLiteral(".pdf")));
        f->Imprimir();
        e.pdfs << f->NomeArquivo();
    }
    // Names the run's own printer object, which the loop above did not use, for the later printing
    // of all slips together.
    e.impressora->setNomeArquivo(QStringLiteral("Boleto de Fatura ") + p.sacado.NOME + QStringLiteral(" Doc.") +
                                 p.codvenda);
    return e;
}

// Prints the whole run through the printer prepared by emitirBoletos, whose template was loaded
// during the trial; no export filter is set, unlike for the PDFs.
void imprimirBoletos(EmissaoBoletos& e) {
    e.impressora->Filtro = boleto::fiNenhum;
    e.impressora->Imprimir();
}

// Writes the titles held in e to a remittance file and advances the issuer's sequence in the same
// posting, so that neither stands without the other. Returns the file's path.
QString gerarRemessaBoletos(Conexoes c, EmissaoBoletos& e, ModoBoleto modo, const ConfigCob& cfg, const QDate& hoje) {
    if (e.cedente.REMESSA_UTILIZA != 1)
        throw Recusa(textoRemessaNaoConfigurada(modo));
    boleto::TDUVoBoleto& b = *e.boleto;
    b.DirArqRemessa = cfg.Remessa;
    // Any layout other than FEBRABAN240, an empty one included, gives the 400-column file.
    b.LayoutRemessa = e.cedente.REMESSA_LAYOUT == QLatin1String("FEBRABAN240") ? boleto::c240 : boleto::c400;
    QString arquivo;
    try {
        core::postar(c.Conexao, [&] {
            // Filled only if an earlier run of this lambda got as far as writing its file. That
            // file goes first, or the search below would skip its name and leave it behind.
            if (!arquivo.isEmpty())
                QFile::remove(arquivo);
            db::Consulta l(c.Conexao, QStringLiteral("select REMESSA_SEQUENCIA from c000064 where CODIGO = :c with lock"));
            l.param(QStringLiteral("c"), e.cedente.CODIGO);
            // If the issuer's row is gone, the sequence counts as 0.
            const int sequencia = l.proxima() ? int(l.inteiro(QStringLiteral("REMESSA_SEQUENCIA"))) : 0;
            l.fechar();
            // a file of the day already there is kept: the next free number takes the place of 0001
            const QString dia = QStringLiteral("%1").arg(hoje.day(), 2, 10, QLatin1Char('0'));
            // On day 7 the first name tried is E070001.REM, then E070002.REM. The name carries no
            // month, so files left from the 7th of other months take up numbers too.
            int n = 1;
            for (; n <= 9999; ++n) {
                b.NomeArqRemessa = QStringLiteral("E") + dia + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) +
                                   QStringLiteral(".REM");
                if (!QFileInfo::exists(b.caminhoRemessa(b.NomeArqRemessa)))
                    break;
            }
            // The loop ends at 10000 only when all 9999 names are taken.
            if (n > 9999)
                throw Recusa(QStringLiteral("Não há nome livre para o arquivo de remessa do dia na pasta ") + cfg.Remessa);
            // Kept in the variable outside the lambda, so that both a repeated run and the catch
            // below can delete the file.
            arquivo = b.GerarRemessa(sequencia);
            db::Consulta u(c.Conexao,
                           QStringLiteral("update c000064 set REMESSA_SEQUENCIA = :s where CODIGO = :c"));
            // The file carries the sequence as read; the row receives the one for the next file.
            u.param(QStringLiteral("s"), sequencia + 1).param(QStringLiteral("c"), e.cedente.CODIGO);
            u.executar();
        });
    } catch (...) {
        // The posting failed after the file was written: left in place, it would carry a sequence
        // number that the next file uses again.
        if (!arquivo.isEmpty())
            QFile::remove(arquivo);
        throw;
    }
    // Updates only the copy in memory, once the posting has succeeded; the next call reads the
    // sequence from the row again.
    e.cedente.REMESSA_SEQUENCIA += 1;
    return arquivo;
}

}  // namespace financeiro
