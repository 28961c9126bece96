-- Schema VELKA_MAT: suppliers and entry invoices.

-- Suppliers. CGC is the tax id, CGC_MATRIZ the head office's tax id; suppliers sharing either
-- form a network.
CREATE TABLE FORNECEDOR (
    CODIGO_FORNECEDOR INTEGER PRIMARY KEY,
    RAZAO_SOCIAL      VARCHAR2(100),
    NOME_FANTASIA     VARCHAR2(60),
    CGC               VARCHAR2(18),
    CGC_MATRIZ        VARCHAR2(18),
    CIDADE            VARCHAR2(60) DEFAULT NULL,
    UF                CHAR(2) DEFAULT NULL,
    ATIVO             INTEGER DEFAULT 1
);
CREATE INDEX FORNECEDOR_CGC ON FORNECEDOR (CGC);
CREATE INDEX FORNECEDOR_CGC_MATRIZ ON FORNECEDOR (CGC_MATRIZ);
CREATE INDEX FORNECEDOR_RAZAO_SOCIAL ON FORNECEDOR (RAZAO_SOCIAL);

-- Entry invoices. NOTA_ENTRADA is the invoice number; DATA_ENTRADA the day it entered. An invoice
-- settled against an advance (its instalments paid by it, or linked to it through
-- TITULO_PAGAR.SEQUENCIAL_NOTA_ENTRADA) is in the advance's currency.
CREATE TABLE NOTA_ENTRADA (
    SEQUENCIAL_NOTA_ENTRADA INTEGER PRIMARY KEY,
    NOTA_ENTRADA            INTEGER,
    SERIE                   VARCHAR2(3) DEFAULT '1',
    CODIGO_EMPRESA          INTEGER DEFAULT NULL,
    CODIGO_FORNECEDOR       INTEGER DEFAULT NULL,
    DATA_EMISSAO            DATE,
    DATA_ENTRADA            DATE,
    VALOR_TOTAL             REAL -- the invoice's currency (see above)
);

-- Instalments of an entry invoice (-> NOTA_ENTRADA); SEQUENCIAL_TITULO_PAGAR is the payable
-- title (an advance, for the report) that paid VALOR_PAGO of it.
CREATE TABLE VENCIMENTOS_NOTA (
    ID_VENCIMENTO_NOTA      INTEGER PRIMARY KEY,
    SEQUENCIAL_NOTA_ENTRADA INTEGER,
    PARCELA                 INTEGER DEFAULT 1,
    DATA_VENCIMENTO         DATE DEFAULT NULL,
    VALOR                   REAL DEFAULT 0, -- the invoice's currency
    SEQUENCIAL_TITULO_PAGAR INTEGER,
    VALOR_PAGO              REAL -- the paying title's currency (SEQUENCIAL_TITULO_PAGAR)
);
CREATE INDEX VENCIMENTOS_NOTA_TITULO ON VENCIMENTOS_NOTA (SEQUENCIAL_TITULO_PAGAR);
CREATE INDEX VENCIMENTOS_NOTA_NOTA ON VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA);
