/*
 * Checks how the settings local to one machine are read: the fixed-column com.ini, the program's
 * own ini file, protected passwords and the terminal number. The com.ini cases mostly parse text
 * in memory, while the damaged ones go through a real file, since there the bytes matter. Tests
 * that protect values or map paths use ComPastaPropria, which points the application folder at a
 * temporary one before each test. The remaining tests cover plain functions for the window
 * caption, decimal masks and regional formats.
 */
#include "core/arquivo_privado.h"
#include "core/configuracao_local.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "core/terminal.h"
#include "platform/caminhos.h"
#include "platform/terminal.h"
#include "support/dialogos_roteiro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using core::ConfigCom;

// The file name is only a label here: the parser gets the text directly and uses the name in its
// error messages.
ConfigCom ler(const QString& texto) { return core::lerComIniTexto(texto, QStringLiteral("ini/com.ini")); }

TEST(ComIni, LeChavesPorColunaFixa) {
    struct Caso {
        const char* texto;
        // A function for each case, because the cases look at different fields, some of them at
        // several.
        std::function<void(const ConfigCom&)> confere;
    };
    // A seven-character key is followed by one separator of whatever kind, and its value starts at
    // column 9 and is trimmed; tipo has four characters, so its value starts at column 6. Keys are
    // case-sensitive: "USA-NFE 0" leaves the default "1". A repeated key keeps its last value.
    // Some values are a single character, so "aju-usu 35" gives 3. An empty host differs from an
    // absent one: "999-002 " gives an empty text, while without that key the optional has no
    // value.
    const Caso casos[] = {
        {"999-002 LOCALHOST", [](const ConfigCom& c) { EXPECT_EQ(c.host, QStringLiteral("LOCALHOST")); }},
        {"999-002  LOCALHOST", [](const ConfigCom& c) { EXPECT_EQ(c.host, QStringLiteral("LOCALHOST")); }},
        {"999-002:LOCALHOST", [](const ConfigCom& c) { EXPECT_EQ(c.host, QStringLiteral("LOCALHOST")); }},
        {"999-002 ", [](const ConfigCom& c) { EXPECT_EQ(c.host, QString()); }},
        {"loc-001 x", [](const ConfigCom& c) { EXPECT_FALSE(c.host.has_value()); }},
        {"aju-usu 35", [](const ConfigCom& c) { EXPECT_EQ(c.vnivel_autorizacao, 3); }},
        {"USA-NFE 0", [](const ConfigCom& c) { EXPECT_EQ(c.vusa_nfe, QStringLiteral("1")); }},
        {"usa-nfe 0", [](const ConfigCom& c) { EXPECT_EQ(c.vusa_nfe, QStringLiteral("0")); }},
        {"tipo MySQL", [](const ConfigCom& c) { EXPECT_EQ(c.tipo_conexao, QStringLiteral("MySQL")); }},
        {"tipo=MySQL", [](const ConfigCom& c) { EXPECT_EQ(c.tipo_conexao, QStringLiteral("MySQL")); }},
        {"999-001 a.fdb\n999-001 b.fdb", [](const ConfigCom& c) { EXPECT_EQ(c.banco, QStringLiteral("b.fdb")); }},
        {"999-001 a.fdb\r\nloc-002 srv\r\n",
         [](const ConfigCom& c) {
             // The carriage return of a Windows line end must not stay in the value.
             EXPECT_EQ(c.banco, QStringLiteral("a.fdb"));
             EXPECT_EQ(c.hostRelatorio, QStringLiteral("srv"));
         }},
        {"img-001   /fotos/produtos/abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ",
         [](const ConfigCom& c) {
             // 50 characters from column 9, then trimmed
             EXPECT_EQ(c.vpasta_img_produto, QStringLiteral("/fotos/produtos/abcdefghijklmnopqrstuvwxyz012345"));
         }},
        {"usuario ombrisa\npdv-loj 17\nusa-002 S\nver_deb 1\nbtn-rec 1\ncod_nfi 2\nlan_tot 1\nimp-qnt 2\nalt_cus 1\ndes_cli 1",
         [](const ConfigCom& c) {
             EXPECT_EQ(c.usuario, QStringLiteral("ombrisa"));
             // One character is taken, so 17 becomes "1".
             EXPECT_EQ(c.vpdv_loj, QStringLiteral("1"));
             EXPECT_EQ(c.oslibera, QStringLiteral("S"));
             EXPECT_EQ(c.vver_deb, QStringLiteral("1"));
             EXPECT_EQ(c.vbtn_rec, QStringLiteral("1"));
             EXPECT_EQ(c.vcod_nfi, 2);
             EXPECT_EQ(c.vlan_tot, 1);
             EXPECT_EQ(c.vimp_qnt, 2);
             EXPECT_EQ(c.valt_cus, 1);
             EXPECT_EQ(c.vdes_cli, 1);
         }},
        {"[Email]\nHost=smtp\nFDINHEI Dinheiro",
         [](const ConfigCom& c) {
             // Sections and keys the parser does not know are skipped without an error, and the
             // fields keep their defaults.
             EXPECT_EQ(c.banco, core::kBancoPadrao);
             EXPECT_EQ(c.usuario, QStringLiteral("SYSDBA"));
             EXPECT_EQ(c.vnivel_autorizacao, 4);
             EXPECT_EQ(c.vpdv_loj, QStringLiteral("2"));
         }},
    };
    for (const Caso& caso : casos) {
        // Puts the text of the case in the failure message, as the checks share this one loop.
        SCOPED_TRACE(caso.texto);
        caso.confere(ler(QString::fromUtf8(caso.texto)));
    }
}

TEST(ComIni, NumeroInvalidoNomeiaArquivoEChave) {
    // A letter, a missing value and a lone sign: none of them may quietly become 0 or the default.
    for (const char* linha : {"aju-usu x", "cod_nfi", "lan_tot -"}) {
        try {
            ler(QString::fromUtf8(linha));
            ADD_FAILURE() << linha;
        } catch (const core::ErroConfiguracao& e) {
            EXPECT_TRUE(e.texto().contains(QStringLiteral("ini/com.ini")));
            // The first seven characters of each line are its key, so "lan_tot -" must be reported
            // as lan_tot.
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(linha).left(7))) << e.texto().toStdString();
        }
    }
}

// A damaged file never opens the default database: the message names the
// file and the key that could not be read.
TEST(ComIni, ArquivoDanificadoNomeiaArquivoEChave) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("com.ini"));
    // The byte order mark of UTF-16 little endian; the loop then writes each character with its
    // low byte first. For this ASCII text every second byte is zero, so the key is no longer found
    // at its columns.
    QByteArray utf16("\xff\xfe", 2);
    for (QChar ch : QStringLiteral("999-001 C:\\Ombrisa\\Server\\BD\\BASE.fdb\r\n"))
        utf16.append(char(ch.unicode() & 0xff)).append(char(ch.unicode() >> 8));
    // The binary case gives its length of 16 because its zero bytes would end a plain C string
    // early. The cut path has lost its extension, and the long one has 59 characters; both must be
    // refused rather than used as a wrong file name. In the last case a good host line does not
    // make up for the empty database.
    const struct {
        const char* nome;
        QByteArray bytes;
    } casos[] = {
        {"vazio", QByteArray()},
        {"só brancos", QByteArray(" \r\n\r\n")},
        {"lixo binário", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16)},
        {"UTF-16", utf16},
        {"caminho cortado", QByteArray("999-001 C:\\Ombrisa\\Server\\BD\\BA")},
        {"caminho longo", QByteArray("999-001 C:\\Ombrisa\\Server\\BD\\Lojas\\Matriz\\Bancos\\BASE_PRINCIPAL.fdb")},
        {"sem valor", QByteArray("999-001 \r\n999-002 LOCALHOST")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile f(arquivo);
        // The cases share one file, so it is truncated to leave no bytes of the longer case
        // before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(caso.bytes);
        f.close();
        try {
            const ConfigCom c = core::lerComIni(arquivo);
            ADD_FAILURE() << "read as " << c.banco.toStdString();
        } catch (const core::ErroConfiguracao& e) {
            EXPECT_TRUE(e.texto().contains(arquivo)) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(QStringLiteral("999-001"))) << e.texto().toStdString();
        }
    }
    // an alias names no folder, and a host may be empty
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Unlike the cut path above, BASE is accepted without an extension, since it has no folder
    // part.
    f.write("999-001 BASE\r\n999-002 \r\n");
    f.close();
    EXPECT_EQ(core::lerComIni(arquivo).banco, QStringLiteral("BASE"));
}

TEST(ComIni, ArquivoAusente) {
    try {
        // A missing file is an error with its path, not a reason to fall back on the default
        // database.
        core::lerComIni(QStringLiteral("/nao/existe/com.ini"));
        FAIL();
    } catch (const core::ErroConfiguracao& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("/nao/existe/com.ini")));
    }
}

class ComPastaPropria : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    // Both settings belong to the process, not to an object. Clearing the key file path drops one
    // set by another test, so each test starts without a key in its new folder.
    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao({});
    }
};

TEST_F(ComPastaPropria, SenhaProtegidaSoSeLeDecifrada) {
    const QString protegida = core::proteger(QStringLiteral("s3nh@ secreta"));
    EXPECT_FALSE(protegida.contains(QStringLiteral("s3nh@")));
    // Longer than the 50 characters at which the image folder value is cut, so the reading below
    // also shows that senha is not cut there.
    EXPECT_GT(protegida.size(), 50);
    EXPECT_EQ(ler(QStringLiteral("senha ") + protegida).senha, QStringLiteral("s3nh@ secreta"));
    // a value written before protection existed is read as it is
    EXPECT_EQ(ler(QStringLiteral("senha masterkey")).senha, QStringLiteral("masterkey"));
    // the key file is the program user's alone
    EXPECT_EQ(QFile::permissions(core::arquivoChaveInstalacao()) & 0x0077, QFileDevice::Permissions());

    QString adulterada = protegida;
    // Replaces one character by A, or by B if it was A already, so the text surely changes while
    // its length stays the same.
    adulterada[adulterada.size() - 3] = adulterada[adulterada.size() - 3] == QLatin1Char('A') ? QLatin1Char('B')
                                                                                                : QLatin1Char('A');
    try {
        ler(QStringLiteral("senha ") + adulterada);
        FAIL();
    } catch (const core::ErroConfiguracao& e) {
        // Altered text must raise an error that names the key and does not show the password,
        // instead of returning a garbled value.
        EXPECT_TRUE(e.texto().contains(QStringLiteral("senha")));
        EXPECT_FALSE(e.texto().contains(QStringLiteral("s3nh@")));
    }
}

// Several processes (here threads) starting on a folder with no key yet: one
// key is made and kept, and every value any of them protected reads back.
TEST_F(ComPastaPropria, ChaveCriadaAoMesmoTempoEUmaSo) {
    constexpr int kVarios = 8;
    // Sized before the threads start, so each writes its own element and no lock is needed.
    std::vector<QString> protegidas(kVarios);
    std::atomic<int> prontos{0};
    std::vector<std::thread> fios;
    for (int i = 0; i < kVarios; ++i)
        fios.emplace_back([&, i] {
            ++prontos;
            // Each thread spins here until all eight have arrived, which makes the first calls to
            // proteger fall as close together as possible.
            while (prontos < kVarios) {
            }
            protegidas[i] = core::proteger(QStringLiteral("valor %1").arg(i));
        });
    for (auto& f : fios)
        f.join();
    // Had two threads kept different keys, the values protected with the one that lost would fail
    // to read back here.
    for (int i = 0; i < kVarios; ++i)
        EXPECT_EQ(core::desproteger(protegidas[i]), QStringLiteral("valor %1").arg(i));

    const QString arquivo = pasta.filePath(QStringLiteral("outra.chave"));
    EXPECT_EQ(core::criarArquivoPrivado(arquivo, "primeira\n"), core::CriacaoArquivo::Criado);
    // The second call reports the existing file and leaves its content alone, so whoever comes
    // late has to use what the first one wrote.
    EXPECT_EQ(core::criarArquivoPrivado(arquivo, "segunda\n"), core::CriacaoArquivo::JaExistia);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("primeira\n"));
    EXPECT_EQ(QFile::permissions(arquivo) & 0x0077, QFileDevice::Permissions());
    // No work file with ".criando" in its name may remain. The Hidden filter is needed to list
    // names that begin with a dot.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".criando")).size(), 0);
}

TEST_F(ComPastaPropria, IniDoProgramaComPadroes) {
    const QString arquivo = pasta.filePath(QStringLiteral("ombrisa.ini"));
    // Unlike com.ini, a missing program ini is no error and gives the defaults.
    core::ConfigExe semArquivo = core::lerConfigExe(arquivo);
    EXPECT_EQ(semArquivo.uf, QStringLiteral("AL"));
    EXPECT_TRUE(semArquivo.salvar);
    EXPECT_FALSE(semArquivo.visualizar);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[WebService]\nUF=SP\n[Certificado]\nSenha=" + core::proteger(QStringLiteral("pfx")).toUtf8() + "\n");
    f.close();
    const core::ConfigExe c = core::lerConfigExe(arquivo);
    EXPECT_EQ(c.uf, QStringLiteral("SP"));
    EXPECT_EQ(c.certificadoSenha, QStringLiteral("pfx"));
    // The last argument is the fallback: UF is in the file, so "SP" wins, while the missing Email
    // section gives back "x".
    EXPECT_EQ(core::LeInistr(arquivo, QStringLiteral("WebService"), QStringLiteral("UF"), QStringLiteral("x")),
              QStringLiteral("SP"));
    EXPECT_EQ(core::LeInistr(arquivo, QStringLiteral("Email"), QStringLiteral("Host"), QStringLiteral("x")),
              QStringLiteral("x"));
}

TEST_F(ComPastaPropria, CaminhosDoWindowsSemDiferencaDeCaixa) {
    // The drive letter becomes a folder under the application folder, so "C:\" maps to "C/" there.
    QDir(pasta.path()).mkpath(QStringLiteral("C/Ombrisa/Server/BD"));
    QFile(pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD/BASE.fdb"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE.FDB")),
              pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD/BASE.fdb")));
    // The folders take the spelling found on disk, while novo.fdb does not exist and keeps the
    // name as given.
    EXPECT_EQ(platform::mapearCaminho(QStringLiteral("c:\\ombrisa\\server\\bd\\novo.fdb")),
              pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD/novo.fdb")));
    EXPECT_EQ(platform::mapearCaminho(QStringLiteral("ini\\com.ini")), pasta.filePath(QStringLiteral("ini/com.ini")));
    // An absolute path of the local system is returned unchanged.
    EXPECT_EQ(platform::mapearCaminho(QStringLiteral("/var/x.fdb")), QStringLiteral("/var/x.fdb"));
}

TEST(Legenda, TextoExatoPorServidor) {
    // The comparison is case-sensitive: "LOCALHOST" gives the local caption and "localhost" the
    // client one. The spacing is part of the text, with one space before the bar here and two in
    // the client form.
    EXPECT_EQ(core::legendaServidor(QStringLiteral("LOCALHOST")),
              QStringLiteral("SISTEMA VARLENTO | ENTERPRISE                 [ SERVIDOR LOCAL ]"));
    EXPECT_EQ(core::legendaServidor(QStringLiteral("srv1")),
              QStringLiteral("SISTEMA VARLENTO  | CLIENTE                 [ SERVIDOR: srv1 ]"));
    EXPECT_EQ(core::legendaServidor(QStringLiteral("localhost")),
              QStringLiteral("SISTEMA VARLENTO  | CLIENTE                 [ SERVIDOR: localhost ]"));
    EXPECT_EQ(core::legendaServidor(QString()),
              QStringLiteral("SISTEMA VARLENTO  | CLIENTE                 [ SERVIDOR:  ]"));
}

TEST(Mascaras, PorCasasDecimais) {
    EXPECT_EQ(core::mascaraDecimais(0, true), QStringLiteral("###,###,##0"));
    EXPECT_EQ(core::mascaraDecimais(2, false), QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(core::mascaraDecimais(7, true), QStringLiteral("###,###,##0.0000000"));
    // Zero decimals give a mask only when the second argument is true. One decimal and eight have
    // none, so the caller gets an empty optional and must keep what it had.
    EXPECT_FALSE(core::mascaraDecimais(0, false));
    EXPECT_FALSE(core::mascaraDecimais(1, true));
    EXPECT_FALSE(core::mascaraDecimais(8, false));
}

TEST(Formatos, SoTrocaQuandoADataCurtaDifere) {
    // The short date already matches, so even these unusual separators stay. In the next case the
    // date differs, and all three fields are replaced together.
    core::FormatosProcesso brasil{QStringLiteral("dd/MM/yyyy"), QLatin1Char(' '), QLatin1Char('.')};
    core::ajustarFormatosProcesso(brasil);
    EXPECT_EQ(brasil.ThousandSeparator, QLatin1Char(' '));
    EXPECT_EQ(brasil.DecimalSeparator, QLatin1Char('.'));
    core::FormatosProcesso eua{QStringLiteral("M/d/yy"), QLatin1Char(','), QLatin1Char('.')};
    core::ajustarFormatosProcesso(eua);
    EXPECT_EQ(eua.ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(eua.ThousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(eua.DecimalSeparator, QLatin1Char(','));
}

TEST(Terminal, PerguntaQuandoFaltaEUsaComoGravado) {
    QTemporaryDir pasta;
    platform::ArmazemTerminalUsuario armazem(pasta.filePath(QStringLiteral("usuario.ini")));
    teste::RoteiroInstalado d;

    // no key: the box's caption has a final point; cancelled answers "001"
    EXPECT_EQ(core::lerNumeroTerminal(armazem, *d), QStringLiteral("001"));
    ASSERT_EQ(d->chamadas.size(), 1u);
    EXPECT_EQ(d->chamadas[0].titulo, QStringLiteral("Config. Terminal."));
    EXPECT_EQ(d->chamadas[0].texto, QStringLiteral("Nº Terminal (3 Digitos)"));

    // key with an empty value: the caption without the point
    armazem.gravar(QString());
    d->textos.push_back(QStringLiteral("12"));
    EXPECT_EQ(core::lerNumeroTerminal(armazem, *d), QStringLiteral("12"));
    ASSERT_EQ(d->chamadas.size(), 2u);
    EXPECT_EQ(d->chamadas[1].titulo, QStringLiteral("Config. Terminal"));

    // a stored value is used as it is, with no question
    EXPECT_EQ(core::lerNumeroTerminal(armazem, *d), QStringLiteral("12"));
    EXPECT_EQ(d->chamadas.size(), 2u);
}

}  // namespace
