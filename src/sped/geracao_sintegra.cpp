/*
 * Turns a period of sales and invoices into a Sintegra text file, starting from the options chosen
 * on the screen. btgerarClick checks the options, lets repararPeriodo correct known defects in the
 * movement tables, asks about missing Z reductions, and then hands montarTabelasSintegra the steps
 * that build the working tables and write the file. The registers' lines reach the disk through
 * Trata_SIntegra_Str, which sends refusals to the log and accepted lines to one temporary file.
 * The flags interrompido_, gravado_ and descartado_ and the two line counters carry the outcome of
 * gerarArquivo back to btgerarClick. Register 10 has to come first and register 90 last, since the
 * formatter keeps the informant from the one and counts its lines for the other.
 */
#include "sped/geracao_sintegra.h"
#include "sped/sintegra_entrada.h"
#include "sped/sintegra_registro50.h"
#include "sped/sintegra_registro54.h"
#include "sped/sintegra_registros.h"
#include "sped/sintegra_saida.h"

#include "core/datas.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/postagem.h"
#include "core/usuarios.h"
#include "platform/caminhos.h"
#include "platform/terminal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace sped {

// lerValidadorSintegra falls back to this path when the station's settings hold none or only
// blanks.
const QString kValidadorPadrao =
    QStringLiteral("C:\\Arquivos de programas\\Validador Sintegra 2009\\ValidadorSintegra2009.exe");
const QString kValidador2010 =
    QStringLiteral("C:\\Arquivos de programas\\Validador Sintegra 2010\\ValidadorSintegra2010.exe");

namespace {

const QString kTitulo = QStringLiteral("Sintegra");
// Reading and saving share this key; changing it makes stations fall back to the default path
// until the validator is chosen again.
const QString kChaveValidador = QStringLiteral("Software/Ombrisa/Varlento/Sintegra/Validador");

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

QString curto(const QString& t) { return t.left(255); }  // the formatter's texts hold at most 255 characters

// The movements of the period: from the first day's start to the last day's end.
const QString kPeriodo = QStringLiteral(" DATA >= :INICIO and DATA < :DEPOIS ");

// titulo is the line logged for the repair and sql its statement. A statement with %P is limited
// to the chosen period; one without it runs over the whole table.
struct Reparo {
    const char* titulo;
    const char* sql;
};

// Run steps 3 to 11 (6 is the question asked before): each the repair of
// one known defect. Steps 7 and 8 look at every date.
const Reparo kReparos[] = {
    {"Verificando Cupons Inválidos...",
     "update c000032 set CUPOM_NUMERO = '000001' where %P and CUPOM_NUMERO = '000000'"},
    {"Verificando Aliquotas Inválidas...",
     "update c000032 set ALIQUOTA = 17 where %P and ALIQUOTA = 0 and CST = '000'"},
    {"Verificando Cupons Com ERRO...",
     "update c000032 set CUPOM_NUMERO = '000001' where %P and upper(CUPOM_NUMERO) like '%ERRO%'"},
    {"Verificando a existencia ICMS nulo na nota de entrada...",
     "update c000088 set ICMS_ALIQUOTA = 0 where ICMS_ALIQUOTA is null"},
    {"Verificando a existencia ICMS nulo na nota de saída...", "update c000062 set ICMS = 0 where ICMS is null"},
    {"Verificando a existencia ALIQUOTA nulo na tabela de movimentacao...",
     "update c000032 set ALIQUOTA = 17 where %P and ALIQUOTA is null"},
    {"Verificando a existencia CST nulo na tabela de movimentação...",
     "update c000032 set CST = '000' where %P and CST is null"},
    {"Verificando a existencia venda na ecf sem o modelo 2D...",
     "update c000032 set CUPOM_MODELO = '2D' where %P and coalesce(ECF_SERIE, '') <> '' and "
     "coalesce(ECF_CAIXA, '') <> '' and coalesce(CUPOM_MODELO, '') <> '2D'"},
};

// Copies the tax situation and rate from the product to the sales that have none. Only the first
// three characters of the trimmed product code are kept, so "0601" gives "060". The closing exists
// leaves a sale alone when its product is not registered; without it both subqueries would yield
// null and wipe the sale's rate.
const char* const kSemCst =
    "update c000032 m set "
    "m.CST = (select cast(substring(trim(p.CST) from 1 for 3) as varchar(3)) from c000025 p where p.CODIGO = "
    "m.CODPRODUTO), "
    "m.ALIQUOTA = (select p.ALIQUOTA from c000025 p where p.CODIGO = m.CODPRODUTO) "
    "where %P and m.MOVIMENTO = 2 and (m.CST is null or m.CST = '') "
    "and exists (select 1 from c000025 p where p.CODIGO = m.CODPRODUTO)";

// The marker is case-sensitive and replaced wherever it occurs, so a pattern such as '%ERRO%'
// passes through unchanged. A statement that had the marker then needs INICIO and DEPOIS bound by
// periodo.
QString sqlDoPeriodo(const char* sql) { return QString::fromUtf8(sql).replace(QStringLiteral("%P"), kPeriodo); }

// The upper bound is midnight of the day after the last, compared with "<". For a period ending on
// 31/01 it is 01/02 00:00, so a sale at 23:59:59 on the 31st is still inside.
void periodo(db::Consulta& q, const QDate& inicio, const QDate& fim) {
    q.param(QStringLiteral("INICIO"), QDateTime(inicio, QTime(0, 0)));
    q.param(QStringLiteral("DEPOIS"), QDateTime(fim.addDays(1), QTime(0, 0)));
}

// The statement must name its count N and contain the period marker. A count without grouping
// returns exactly one row, even for an empty period, so the result of proxima needs no test.
int contar(db::Conexao& c, const QString& sql, const QDate& inicio, const QDate& fim) {
    db::Consulta q(c, sql);
    periodo(q, inicio, fim);
    q.proxima();
    return static_cast<int>(q.inteiro(QStringLiteral("N")));
}

QString linhaContagem(int n) { return QStringLiteral("    %1 registro(s) alterado(s).").arg(n); }

}  // namespace

// Columns are read by name, but the values fill EmpresaSintegra by position. A new column has to
// be added to the select and at the matching place in the braces, otherwise the texts shift into
// the wrong fields without a compile error.
std::vector<EmpresaSintegra> lerEmpresasSintegra(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral(
        "select CODIGO, FILIAL, CNPJ, IE, CIDADE, UF, FAX, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CEP, "
        "RESPONSAVEL, TELEFONE, ECF, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO from c000004 order by FILIAL"));
    std::vector<EmpresaSintegra> r;
    while (q.proxima()) {
        const auto t = [&q](const char* c) { return q.texto(QString::fromLatin1(c)); };
        r.push_back({t("CODIGO"), t("FILIAL"), t("CNPJ"), t("IE"), t("CIDADE"), t("UF"), t("FAX"), t("ENDERECO"),
                     t("NUMERO"), t("COMPLEMENTO"), t("BAIRRO"), t("CEP"), t("RESPONSAVEL"), t("TELEFONE"), t("ECF"),
                     t("CONTRIBUINTE_IPI"), t("SUBSTITUTO_TRIBUTARIO")});
    }
    return r;
}

// Only the first day decides: a period starting on 01/12 or 15/01 answers true, one from 15/11 to
// 31/12 false.
bool regraDezembroJaneiro(const QDate& primeira) {
    return primeira.isValid() && (primeira.month() == 12 || primeira.month() == 1);
}

// Unlike regraDezembroJaneiro, this looks at both ends: 01/11 to 31/12 qualifies by its last month
// and 01/01 to 31/03 by its first. gerarArquivo writes register 74 only when this holds.
bool periodoComInventario(const QDate& primeira, const QDate& ultima) {
    return ultima.month() == 12 || primeira.month() == 1;
}

// The trimmed text serves only to detect a blank setting; a stored path is returned exactly as it
// was saved.
QString lerValidadorSintegra(const QString& arquivo) {
    const QString caminho = platform::configuracaoEstacao(arquivo)->value(kChaveValidador).toString();
    return caminho.trimmed().isEmpty() ? kValidadorPadrao : caminho;
}

// setValue only changes the settings in memory. sync forces the write, so that status can report a
// file that could not be written.
bool gravarValidadorSintegra(const QString& caminho, const QString& arquivo) {
    auto s = platform::configuracaoEstacao(arquivo);
    s->setValue(kChaveValidador, caminho);
    s->sync();
    return s->status() == QSettings::NoError;
}

GeracaoSintegra::GeracaoSintegra(db::Conexao& conexao, Log log)
    : conexao_(conexao), log_(std::move(log)), formatador_(std::make_unique<FormatadorSintegra>()) {}

GeracaoSintegra::~GeracaoSintegra() = default;

// Runs the whole generation and translates its outcome into a FimGeracao. Recusada means the
// options were rejected before anything was changed; from repararPeriodo on, the database may
// already hold repairs even if the run ends early.
FimGeracao GeracaoSintegra::btgerarClick(const OpcoesSintegra& opcoes, const QString& usuario) {
    auto& d = core::dialogos();
    const core::DataDigitada primeira = core::lerDataDigitada(opcoes.dataInicial);
    const core::DataDigitada ultima = core::lerDataDigitada(opcoes.dataFinal);
    QString recusa;
    // The first failing test gives the message. The order matters for the dates: they are compared
    // only after both were found valid.
    if (opcoes.empresa.codigo.isEmpty())
        recusa = QStringLiteral("Escolha a empresa!");
    else if (primeira.estado != core::DataDigitada::Valida)
        recusa = QStringLiteral("Data inicial inválida!");
    else if (ultima.estado != core::DataDigitada::Valida)
        recusa = QStringLiteral("Data final inválida!");
    else if (ultima.data < primeira.data)
        recusa = QStringLiteral("A data final é anterior à data inicial!");
    else if (opcoes.caminho.trimmed().isEmpty())
        recusa = QStringLiteral("Informe o caminho do arquivo TXT!");
    // Disk checks and writing use the mapped path, while messages keep showing opcoes.caminho, the
    // path as the user typed it.
    const QString caminho = platform::mapearCaminho(opcoes.caminho.trimmed());
    if (recusa.isEmpty()) {
        const QFileInfo info(caminho);
        // The folder has to exist beforehand because the temporary file is created in it, next to
        // the target.
        if (!info.absoluteDir().exists())
            recusa = QStringLiteral("A pasta do arquivo de saída não existe: ") +
                     QDir::toNativeSeparators(info.absolutePath());
        else if (info.isDir())
            recusa = QStringLiteral("O caminho do arquivo TXT é uma pasta: ") + opcoes.caminho;
    }
    if (!recusa.isEmpty()) {
        d.aviso(kTitulo, recusa);
        return FimGeracao::Recusada;
    }
    // The members change only once the options are accepted, so a refused click leaves those of
    // the previous run in place.
    opcoes_ = opcoes;
    caminho_ = caminho;

    // repararPeriodo overwrites this when it stops the run, for example with AbrirEmpresa.
    FimGeracao fim = FimGeracao::Encerrada;
    if (!repararPeriodo(primeira.data, ultima.data, usuario, fim))
        return fim;
    if (reducoesZFaltando(primeira.data, ultima.data) >= 1 &&
        !d.pergunta(QStringLiteral("IMPRESSORA FISCAL"),
                    QStringLiteral("Atenção Sr. Operador Estão Faltado Redução Z! Continua com o Processamento?"), false))
        return FimGeracao::Encerrada;
    const QDate inicio = primeira.data, ultimoDia = ultima.data;
    inicio_ = inicio;
    fim_ = ultimoDia;
    // What the build reports (rows left out, shares of zero) is logged again
    // once the generation has emptied the screen's log.
    avisosMontagem_.clear();
    const LogMontagem logMontagem = [this](const QString& texto, CorLog cor) {
        log_(texto, cor);
        avisosMontagem_.push_back({texto, cor});
    };
    // The file is written from the build's own transaction, before its
    // commit: the registers read the tables just built while the build's lock
    // keeps another workstation from rebuilding them.
    bool gerado = false, naturezaConferida = true;
    // The steps run inside the build's transaction and answer whether to go on. gerarArquivo also
    // returns normally when the user interrupts it or the file is discarded, so gerado means only
    // that it ended without an exception; what became of the file is read from the member flags
    // below.
    const FimMontagem montagem = montarTabelasSintegra(
        conexao_,
        {[&](db::Transacao& t) {
             return montarTabelasSaida(t, opcoes_.empresa, inicio, ultimoDia, logMontagem, aberturas);
         },
         [&](db::Transacao& t) {
             return montarTabelasEntrada(t, opcoes_.empresa, inicio, ultimoDia, d, logMontagem,
                                         aberturas.fornecedor) == FimTabelasEntrada::Montadas;
         },
         [&](db::Transacao& t) { return naturezaConferida = conferirNaturezaEFinalidade(t); },
         [&](db::Transacao& t) {
             gerarArquivo(t);
             return gerado = true;
         }},
        logMontagem);
    // naturezaConferida starts as true and turns false only when the user declines that question.
    // This tells a declined question from a Corrigir answered for another step.
    if (montagem == FimMontagem::Corrigir && !naturezaConferida)
        return FimGeracao::Encerrada;
    // Once gerarArquivo has finished, the result is taken from the file's own flags, even if the
    // build reports something other than Montada.
    if (montagem != FimMontagem::Montada && !gerado)
        return FimGeracao::Corrigir;
    // An interrupted run also leaves gravado_ false, so it is tested first to be told apart from a
    // file that was not kept.
    if (interrompido_)
        return FimGeracao::Interrompida;
    if (!gravado_)
        return FimGeracao::SemArquivo;
    return recusados_ > 0 ? FimGeracao::ComRecusas : FimGeracao::Concluida;
}

// Register 10 declares the file's nature and purpose; a period whose
// operations they do not cover is named before anything is written.
bool GeracaoSintegra::conferirNaturezaEFinalidade(db::Transacao& t) {
    // Collects every mismatch before asking, so the user answers one question that lists them all.
    QStringList motivos;
    const auto existe = [&t](const char* condicao) {
        // The condition is put in both selects, because arg replaces each %1, and the two counts
        // are added. A single row in either table is enough, so a condition may only use columns
        // that both tables have.
        db::Consulta q(t, QStringLiteral("select (select count(*) from SINTEGRA_SAIDA where %1) + "
                                         "(select count(*) from SINTEGRA_ENTRADA where %1) as N from rdb$database")
                              .arg(QLatin1String(condicao)));
        return q.proxima() && q.inteiro(QStringLiteral("N")) > 0;
    };
    // With nature 1 or 2, a CFOP such as 5102 is a mismatch. Nature 1 also objects to a 6102 whose
    // substitution base and value are both zero or null; with nature 2 the same line passes.
    if (opcoes_.natureza == 1 || opcoes_.natureza == 2) {
        if (existe("substring(CFOP from 1 for 1) in ('1', '5')"))
            motivos << QStringLiteral("o período tem operações internas (CFOP 1.xxx e 5.xxx), que a natureza "
                                      "escolhida não abrange");
        if (opcoes_.natureza == 1 &&
            existe("substring(CFOP from 1 for 1) in ('2', '6') and coalesce(BASE_SUBSTITUICAO, 0) = 0 and "
                   "coalesce(VALOR_SUBSTITUICAO, 0) = 0"))
            motivos << QStringLiteral("o período tem operações interestaduais sem substituição tributária, que a "
                                      "natureza escolhida não abrange");
    }
    // A null NOTA_CANCELADA counts as 'N', so a note without the mark is taken as issued and
    // raises the question.
    if (opcoes_.finalidade == 4 && existe("coalesce(NOTA_CANCELADA, 'N') = 'N'"))
        motivos << QStringLiteral("a finalidade Desfazimento declara só operações não efetivadas, e o período tem "
                                  "notas fiscais emitidas");
    if (motivos.isEmpty())
        return true;
    const QString texto = QStringLiteral("A natureza ou a finalidade escolhida não corresponde ao movimento: ") +
                          motivos.join(QStringLiteral("; ")) + u'.';
    // The text is logged before the question, so the mismatch stays on record even when the user
    // chooses to continue.
    log_(texto, CorLog::Vermelho);
    return core::dialogos().pergunta(kTitulo, texto + QStringLiteral("\rContinua com a geração do arquivo?"), false);
}

// Run steps 2 to 13. Both questions come first: the repairs are one posting
// that opens no window while it holds the rows, so a run ended at the
// fiscal-printer question has repaired nothing (the old program left its
// repairs pending there for whatever commit came next).
bool GeracaoSintegra::repararPeriodo(const QDate& inicio, const QDate& fim, const QString& usuario, FimGeracao& saida) {
    auto& d = core::dialogos();
    log_(QStringLiteral("Verificando Movimentação de Vendas..."), CorLog::Preto);
    // Uses the same conditions as kSemCst, apart from its check that the product exists; the
    // number of rows changed later can therefore be smaller than this count.
    const int semCst = contar(conexao_, sqlDoPeriodo(
        "select count(*) as N from c000032 where %P and (CST is null or CST = '') and MOVIMENTO = 2"), inicio, fim);
    const bool copiarCst =
        semCst > 0 && d.pergunta(kTitulo, QStringLiteral("Existem Vendas Sem Situação Tributária(CST)! Deseja Atuliza-los?"),
                                 false);

    const bool temCupom = contar(conexao_, sqlDoPeriodo(
        "select count(*) as N from c000032 where %P and CUPOM_MODELO = '2D'"), inicio, fim) > 0;
    // Declining here ends the run before any repair. The user's access to "01.01" decides how:
    // "NAO" shows an error and ends with Encerrada, anything else answers AbrirEmpresa to the
    // caller.
    if (temCupom && opcoes_.empresa.ecf == QStringLiteral("N") &&
        !d.pergunta(QStringLiteral("IMPRESSORA FISCAL"),
                    QStringLiteral("Venda no Cupom Fiscal para Empresa que não tem ECF/PDV! Continua com o Processamento?"),
                    false)) {
        if (core::acesso(conexao_, usuario, QStringLiteral("01.01")) == QLatin1String("NAO")) {
            d.erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
            saida = FimGeracao::Encerrada;
        } else {
            saida = FimGeracao::AbrirEmpresa;
        }
        return false;
    }

    std::vector<int> alterados;
    core::postar(conexao_, [&] {
        // Emptied inside the posting, so that running this block again starts a fresh list instead
        // of adding to the counts of an earlier attempt.
        alterados.clear();
        const auto executar = [&](const char* sql) {
            db::Consulta q(conexao_, sqlDoPeriodo(sql));
            // Tested on the original text, since the marker is gone after sqlDoPeriodo. Statements
            // for every date have no INICIO or DEPOIS to bind.
            if (QString::fromUtf8(sql).contains(QStringLiteral("%P")))
                periodo(q, inicio, fim);
            alterados.push_back(q.executar());
        };
        // Has to run before kReparos: one of those fills each null CST of the period with '000',
        // after which kSemCst would no longer find these sales and the product's code would never
        // be copied.
        if (copiarCst)
            executar(kSemCst);
        for (const Reparo& r : kReparos)
            executar(r.sql);
    });
    // Walks the counts in the order they were pushed. With the product copy there are nine, and
    // kReparos starts at index 1; without it there are eight, starting at 0. Logging follows the
    // posting, so no count is shown for repairs that failed.
    size_t i = 0;
    if (copiarCst) {
        log_(QStringLiteral("Verificando Produtos Sem Situação Tributária..."), CorLog::Preto);
        log_(linhaContagem(alterados[i++]), CorLog::Preto);
    }
    for (const Reparo& r : kReparos) {
        log_(QString::fromUtf8(r.titulo), CorLog::Preto);
        const int n = alterados[i++];
        // The extra line is tied to the table name inside the statement; renaming the table in
        // kReparos means changing it here too.
        if (QByteArray(r.sql).contains("c000088") && n > 0)
            log_(QStringLiteral("Atualizando campo ICMS nos itens da nota de enntrada..."), CorLog::Preto);
        log_(linhaContagem(n), CorLog::Preto);
    }
    return true;
}

// Run step 12: every fiscal printer's day of the period needs its Z reduction.
int GeracaoSintegra::reducoesZFaltando(const QDate& inicio, const QDate& fim) {
    // Compares the days on which each printer sold with the reductions in sintegra_reg60, names
    // each missing one in the log and returns how many there are. Zero, also the answer for a
    // period without coupons, lets the run go on without a question.
    log_(QStringLiteral("Verificando os lançamentos de REDUÇÕES Z..."), CorLog::Preto);
    struct Dia {
        QDate data;
        QString serie;
    };
    std::vector<Dia> dias;
    {
        // The cast drops the time of day, so all sales of a printer on one day fall into one row.
        // The comparison with '000000' also leaves out rows whose ECF_SERIE is null.
        db::Consulta q(conexao_, sqlDoPeriodo(
            "select distinct cast(DATA as date) as DIA, ECF_CAIXA, ECF_SERIE, CUPOM_MODELO from c000032 "
            "where %P and CUPOM_MODELO = '2D' and ECF_SERIE <> '000000' order by 1, 2, 3"));
        periodo(q, inicio, fim);
        while (q.proxima())
            dias.push_back({q.data(QStringLiteral("DIA")), q.texto(QStringLiteral("ECF_SERIE"))});
    }
    int faltando = 0;
    // One query serves every day of the list: the parameters are bound anew on each turn, and the
    // result is closed before the next.
    db::Consulta z(conexao_, QStringLiteral(
        "select count(*) as N from sintegra_reg60 where data_emissao >= :DIA and data_emissao < :SEGUINTE "
        "and NRO_SERIE_EQP = :SERIE and MODELO_DOC = :MODELO"));
    for (const Dia& dia : dias) {
        z.param(QStringLiteral("DIA"), QDateTime(dia.data, QTime(0, 0)))
            .param(QStringLiteral("SEGUINTE"), QDateTime(dia.data.addDays(1), QTime(0, 0)))
            .param(QStringLiteral("SERIE"), dia.serie)
            .param(QStringLiteral("MODELO"), QStringLiteral("2D"));
        z.proxima();
        const bool achou = z.inteiro(QStringLiteral("N")) > 0;
        z.fechar();
        if (!achou) {
            log_(QStringLiteral("Redução Z da ECF : ") + dia.serie + QStringLiteral(" do Dia ") +
                     dia.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" Não Encontrada.."),
                 CorLog::Vermelho);
            ++faltando;
        }
    }
    return faltando;
}

// Run steps 16 to 20. The lines go to a temporary file beside the target,
// which takes the target's place only once register 90 closed it: an
// interrupted or failed run leaves the previous file as it was.
void GeracaoSintegra::gerarArquivo(db::Transacao& transacao) {
    // These members outlive a run, so counts, flags and any file left over are reset before the
    // first line.
    aceitos_ = recusados_ = 0;
    interrompido_ = false;
    gravado_ = descartado_ = false;
    gerando_ = true;
    arquivo_.reset();
    // Runs on every way out, including the early returns after an interruption and exceptions.
    // Unless the file was saved or already discarded, it drops the temporary file and logs that;
    // gerando_ is cleared in all cases.
    struct Fim {
        GeracaoSintegra* g;
        ~Fim() {
            if (!g->gravado_ && !g->descartado_)
                g->descartarArquivo();
            g->gerando_ = false;
        }
    } fim{this};

    // The screen may have set no such function. The build's messages, which this wipes, are logged
    // again just below.
    if (limparLog)
        limparLog();
    log_(QStringLiteral("Geração de arquivo magnético do Sintegra iniciada em ") + agora(), CorLog::Azul);
    for (const auto& [texto, cor] : avisosMontagem_)
        log_(texto, cor);
    formatador_->Inicia_SIntegra();

    QString erro;
    // A refused register 10 does not stop the run. It is counted in recusados_, and the remaining
    // registers are still tried so that one run shows their errors too.
    if (sRegistro10(erro)) {
        log_(QStringLiteral("1 Registro tipo 10 gerado com sucesso."), CorLog::Verde);
        ++aceitos_;
    } else {
        log_(QStringLiteral("Erro durante criação do Registro tipo 10.\r Log de Erros: \r") + erro, CorLog::Vermelho);
        ++recusados_;
    }
    if (Sintegra_Process())
        return;
    erro.clear();
    if (sRegistro11(erro)) {
        log_(QStringLiteral("1 Registro tipo 11 gerado com sucesso."), CorLog::Verde);
        ++aceitos_;
    } else {
        log_(QStringLiteral("Erro durante criação do Registro tipo 11.\r Log de Erros: \r") + erro, CorLog::Vermelho);
        ++recusados_;
    }
    if (Sintegra_Process())
        return;
    // Hands the registers the open transaction, the period, the formatter and two callbacks: one
    // to write a line, one to ask whether the user has interrupted. They also leave results in it,
    // namely registro75 and notasRecusadas, which are read further down.
    ContextoRegistro contexto{transacao, inicio_, fim_, *formatador_,
                              [this](const QString& resposta) { return Trata_SIntegra_Str(resposta); },
                              [this] { return interrompido_; }};
    // One object serves all its registers, which is why the 60D and 60I counters can still be read
    // after register 60 has run.
    RegistrosSintegra registros(contexto, opcoes_);
    using Metodo = bool (RegistrosSintegra::*)(QString&, int&, int&);
    // Wraps a member function in the signature passoRegistro expects. The context argument is
    // ignored because registros received the same one when it was built.
    const auto registro = [&registros](Metodo metodo) {
        return [&registros, metodo](ContextoRegistro&, QString& erro, int& aceitos, int& recusados) {
            return (registros.*metodo)(erro, aceitos, recusados);
        };
    };
    const QString rlog = QStringLiteral(" RLog de Erros: ");
    const EmpresaSintegra& empresa = opcoes_.empresa;
    const QString sim = QStringLiteral("S");
    const bool substituto = empresa.substituto_tributario == sim;
    const bool ecf = empresa.ecf == sim;
    // Steps in the file's order; true when the run must stop.
    const auto passo = [&](bool condicao, const char* tipo, const RegistroSintegra& r,
                           const QString& cabecalho = QStringLiteral(" Log de Erros: ")) {
        // The interruption is tested even when the condition is false and the register is skipped.
        if (condicao)
            passoRegistro(contexto, QLatin1String(tipo), r, cabecalho);
        return Sintegra_Process();
    };
    // The || chain fixes the order of the registers in the file: each passo runs only if those
    // before it answered false, and the first true ends the run.
    if (passo(opcoes_.registro50, "50", sRegistro50) ||
        passo(empresa.contribuinte_ipi == sim, "51", registro(&RegistrosSintegra::sRegistro51)) ||
        passo(substituto, "53", registro(&RegistrosSintegra::sRegistro53)) ||
        passo(opcoes_.registro54, "54", sRegistro54) ||
        passo(substituto, "55", registro(&RegistrosSintegra::sRegistro55)))
        return;
    // Called without passo because here the answer of passoRegistro is needed: true means the
    // register succeeded, not that the run must stop. The 60D and 60I counts are logged only in
    // that case.
    if ((opcoes_.registro60M || opcoes_.registro60A) && ecf &&
        passoRegistro(contexto, QStringLiteral("60"), registro(&RegistrosSintegra::sRegistro60), rlog)) {
        if (opcoes_.registro60D)
            log_(QString::number(registros.contador60D()) + QStringLiteral(" Registro(s) tipo 60D gerado(s) com sucesso."),
                 CorLog::Verde);
        if (opcoes_.registro60I)
            log_(QString::number(registros.contador60I()) + QStringLiteral(" Registro(s) tipo 60I gerado(s) com sucesso."),
                 CorLog::Verde);
    }
    // Register 60 above did not test for an interruption, so this chain begins with that test.
    // contexto.registro75 is evaluated only when its turn comes, after the earlier registers had
    // their chance to set it.
    if (Sintegra_Process() ||
        passo(opcoes_.registro60R && ecf, "60R", registro(&RegistrosSintegra::sRegistro60R), rlog) ||
        passo(true, "61", registro(&RegistrosSintegra::sRegistro61)) ||
        passo(true, "61R", registro(&RegistrosSintegra::sRegistro61R), rlog) ||
        passo(opcoes_.registro70, "70", registro(&RegistrosSintegra::sRegistro70)) ||
        passo(true, "71", registro(&RegistrosSintegra::sRegistro71)) ||
        passo(opcoes_.registro74 && periodoComInventario(inicio_, fim_), "74", registro(&RegistrosSintegra::sRegistro74)) ||
        passo(opcoes_.registro75 && contexto.registro75, "75", registro(&RegistrosSintegra::sRegistro75)))
        return;

    // Stays false when register 90 is not selected or is refused; the file is then discarded
    // below, however many lines were accepted.
    bool fechado = false;
    if (opcoes_.registro90) {
        if ((fechado = sRegistro90())) {
            log_(QStringLiteral("1 Registro(s) tipo 90 gerado(s) com sucesso."), CorLog::Verde);
            ++aceitos_;
        } else {
            log_(QStringLiteral("Erro durante criação do Registro tipo 90"), CorLog::Vermelho);
            ++recusados_;
        }
    }
    // The last point at which an interruption prevents the file from being saved.
    if (Sintegra_Process())
        return;
    formatador_->Finaliza_SIntegra();

    // A file without its register 90 would not match the counts the state
    // checks: only a closed file takes the target's place. Refused lines are
    // missing from it: the run names them, and asks before such a file takes
    // the place of a previous one.
    if (recusados_ > 0) {
        QString texto = QString::number(recusados_) + QStringLiteral(" registro(s) recusado(s) ficaram fora do arquivo");
        if (!contexto.notasRecusadas.isEmpty())
            texto += QStringLiteral("; notas fiscais: ") + contexto.notasRecusadas.join(QStringLiteral(", "));
        log_(texto + u'.', CorLog::Vermelho);
    }
    // Asked before the commit, since afterwards the target exists in any case.
    const bool existia = QFileInfo::exists(caminho_);
    // The question appears only when lines were refused and a previous file would be lost. With 3
    // refusals and no earlier file, the new one is saved without asking.
    const bool substituir =
        arquivo_ && fechado && (recusados_ == 0 || !existia ||
        core::dialogos().pergunta(kTitulo, QString::number(recusados_) +
                                               QStringLiteral(" registro(s) recusado(s) ficaram fora do arquivo. "
                                                              "Substituir o arquivo anterior mesmo assim?"),
                                  false));
    if (substituir) {
        // The error text is copied first because it belongs to the object that reset destroys.
        // After the throw, the destructor of Fim finds gravado_ false and logs that no file was
        // saved.
        if (!arquivo_->commit()) {
            const QString motivo = arquivo_->errorString();
            arquivo_.reset();
            throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo ") + opcoes_.caminho + QStringLiteral(": ") + motivo);
        }
        arquivo_.reset();
        gravado_ = true;
        if (existia)
            log_(QStringLiteral("Arquivo de saída existente excluído: ") + opcoes_.caminho, CorLog::Vermelho);
    } else {
        descartarArquivo();
    }
    // These totals describe the lines processed and appear even when the file itself was
    // discarded.
    if (aceitos_ > 0)
        log_(QString::number(aceitos_) + QStringLiteral(" Registro(s) gerado(s) com sucesso."), CorLog::Azul);
    if (recusados_ > 0)
        log_(QString::number(recusados_) + QStringLiteral(" Registro(s) não gerado(s) por Erro."), CorLog::Azul);
    log_(QStringLiteral("Geração de arquivo magnético do Sintegra concluída em ") + agora(), CorLog::Azul);
}

// The list is positional, in the order Registro10 expects. The formatter gets shortened texts,
// while the error shows the company's data in full, so the user can find the faulty field.
bool GeracaoSintegra::sRegistro10(QString& erro) {
    const EmpresaSintegra& e = opcoes_.empresa;
    const QString natureza = QString::number(opcoes_.natureza), finalidade = QString::number(opcoes_.finalidade);
    const QStringList valores{curto(e.cnpj), curto(e.ie), curto(e.filial), curto(e.cidade),
                              curto(e.uf), curto(e.fax), opcoes_.dataInicial, opcoes_.dataFinal,
                              QStringLiteral("3"), natureza, finalidade};
    if (Trata_SIntegra_Str(formatador_->Registro10(valores)))
        return true;
    erro = QStringList{QStringLiteral("    CNPJ: ") + e.cnpj, QStringLiteral("    IE: ") + e.ie,
                       QStringLiteral("    Nome: ") + e.filial, QStringLiteral("    Municipio: ") + e.cidade,
                       QStringLiteral("    UF: ") + e.uf, QStringLiteral("    Fax: ") + e.fax,
                       QStringLiteral("    Data Inicial: ") + opcoes_.dataInicial,
                       QStringLiteral("    Data Final: ") + opcoes_.dataFinal,
                       QStringLiteral("    Cod. Convênio: 3"), QStringLiteral("    Cod. Natureza: ") + natureza,
                       QStringLiteral("    Cod. Finalidade: ") + finalidade}
               .join(QLatin1Char('\r'));
    return false;
}

// Works like sRegistro10, with the address and contact data of the company.
bool GeracaoSintegra::sRegistro11(QString& erro) {
    const EmpresaSintegra& e = opcoes_.empresa;
    const QStringList valores{curto(e.endereco), curto(e.numero), curto(e.complemento), curto(e.bairro),
                              curto(e.cep), curto(e.responsavel), curto(e.telefone)};
    if (Trata_SIntegra_Str(formatador_->Registro11(valores)))
        return true;
    erro = QStringList{QStringLiteral("    Logradouro: ") + e.endereco, QStringLiteral("    Número: ") + e.numero,
                       QStringLiteral("    Complemento: ") + e.complemento, QStringLiteral("    Bairro: ") + e.bairro,
                       QStringLiteral("    Cep: ") + e.cep, QStringLiteral("    Contato: ") + e.responsavel,
                       QStringLiteral("    Telefone: ") + e.telefone}
               .join(QLatin1Char('\r'));
    return false;
}

// Runs one register and adds its counts to the totals. A register can be partly accepted: 120 good
// lines and 2 refused log a green line and, if it answers false, a red one, while the totals grow
// by 120 and 2.
bool GeracaoSintegra::passoRegistro(ContextoRegistro& contexto, const QString& tipo, const RegistroSintegra& registro,
                                    const QString& cabecalhoErro) {
    QString erro;
    int aceitos = 0, recusados = 0;
    const bool ok = registro(contexto, erro, aceitos, recusados);
    aceitos_ += aceitos;
    recusados_ += recusados;
    if (aceitos > 0)
        log_(QString::number(aceitos) + QStringLiteral(" Registro(s) tipo ") + tipo +
                 QStringLiteral(" gerado(s) com sucesso."),
             CorLog::Verde);
    if (!ok)
        log_(QString::number(recusados) + QStringLiteral(" Registro(s) tipo ") + tipo +
                 QStringLiteral(" não gerado(s) por Erro\r") + cabecalhoErro + erro,
             CorLog::Vermelho);
    return ok;
}

// Must follow all other registers, as the formatter totals the lines it has formatted so far. The
// answer may hold several 90 lines already joined by CR LF; it is written in one piece and counted
// as one.
bool GeracaoSintegra::sRegistro90() { return Trata_SIntegra_Str(formatador_->Registro90(0)); }

// One stream for the whole file, each line closed by CR LF; the formatter's
// lines are plain ASCII.
bool GeracaoSintegra::Trata_SIntegra_Str(const QString& linha) {
    // An accepted line starts with its register number, so a leading "-" can only be an error. The
    // first five characters are the sign and the code: "-E005Registro 50, campo 3" is logged as
    // "Registro 50, campo 3".
    if (linha.startsWith(QLatin1Char('-'))) {
        log_(linha.mid(5), CorLog::Vermelho);
        return false;
    }
    // The file is created at the first accepted line, so a run in which every line is refused
    // opens none.
    if (!arquivo_) {
        auto novo = std::make_unique<QSaveFile>(caminho_);
        // With the fallback on, QSaveFile would write straight into the target when the folder
        // allows no temporary file, and a failed run would destroy the previous one. Turned off,
        // open fails instead.
        novo->setDirectWriteFallback(false);
        if (!novo->open(QIODevice::WriteOnly))
            throw core::Erro(QStringLiteral("Não foi possível criar o arquivo ") + opcoes_.caminho + QStringLiteral(": ") +
                             novo->errorString());
        arquivo_ = std::move(novo);
        log_(QStringLiteral("Arquivo de saída criado: ") + opcoes_.caminho, CorLog::Verde);
    }
    // Latin-1 gives one byte per character, so a 126-character line takes 128 bytes with its CR
    // LF.
    const QByteArray bytes = linha.toLatin1() + "\r\n";
    // A short write, such as on a full disk, ends the run by exception instead of leaving a
    // truncated line; the destructor of Fim then discards the temporary file.
    if (arquivo_->write(bytes) != bytes.size())
        throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo ") + opcoes_.caminho + QStringLiteral(": ") +
                         arquivo_->errorString());
    return true;
}

// Only logs and answers true; the caller has to return at once, and the destructor of Fim drops
// the file. Calling it again after a true answer would log the interruption twice.
bool GeracaoSintegra::Sintegra_Process() {
    if (!interrompido_)
        return false;
    log_(QStringLiteral("Geração de arquivo interrompida pelo usuário em ") + agora(), CorLog::Vermelho);
    return true;
}

// Also valid when no line was ever written and arquivo_ is empty. Destroying the QSaveFile without
// a commit removes the temporary file and leaves the target untouched; descartado_ keeps the
// destructor of Fim from logging the same message again.
void GeracaoSintegra::descartarArquivo() {
    if (arquivo_)
        arquivo_->cancelWriting();
    arquivo_.reset();
    descartado_ = true;
    log_(QStringLiteral("Arquivo de saída não gravado: ") + opcoes_.caminho +
             QStringLiteral(" (um arquivo anterior de mesmo nome foi mantido)."),
         CorLog::Vermelho);
}

}  // namespace sped
