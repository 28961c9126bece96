-- Schema VELKA_FIS: companies and accounting inconsistencies.

-- Companies. LOGOTIPO is a BMP image (may be NULL).
CREATE TABLE EMPRESA (
    CODIGO_EMPRESA INTEGER PRIMARY KEY,
    RAZAO_SOCIAL   VARCHAR2(100),
    NOME_FANTASIA  VARCHAR2(60) DEFAULT NULL,
    CGC            VARCHAR2(18) DEFAULT NULL,
    LOGOTIPO       BLOB
);

-- Accounting inconsistencies recorded for the error window to list.
CREATE TABLE INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA INTEGER,
    DATA           DATE,
    CHAVE          INTEGER,
    ESPECIE        VARCHAR2(60),
    DOCUMENTO      VARCHAR2(60),
    DESCRICAO_ERRO VARCHAR2(4000)
);

-- Inconsistencies found by the online accounting integration and not yet recorded.
-- PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia copies the rows of the connected user
-- (USUARIO, upper case) and those with no user into INCONSISTENCIA_CONTABILIZACAO;
-- zera_inconsistencia deletes them.
CREATE TABLE INCONSISTENCIA_PENDENTE (
    ID_INCONSISTENCIA INTEGER PRIMARY KEY,
    USUARIO           VARCHAR2(30) DEFAULT NULL,
    CODIGO_EMPRESA    INTEGER,
    DATA              DATE,
    CHAVE             INTEGER,
    ESPECIE           VARCHAR2(60),
    DOCUMENTO         VARCHAR2(60),
    DESCRICAO_ERRO    VARCHAR2(4000)
);
